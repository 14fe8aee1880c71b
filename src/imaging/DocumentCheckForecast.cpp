/*
 * Keeps the lowest costs seen for checked pages, empty pages and asking, and weighs the pages left
 * against the remaining time. These figures only fall, so a slow spell cannot raise the forecast.
 * A page run spans several calls, so all readings must come from one clock.
 */
#include "imaging/DocumentCheckForecast.h"

#include <algorithm>

void DocumentCheckForecast::PageChecked(qint64 nowUs)
{
    ++m_runPages;
    const qint64 runUs = nowUs - m_runBegan;
    if (runUs < kRunUs)
        return;
    // 60,000 us over 4 pages gives 15,000 each.
    m_cheapestRunPageUs = std::min(m_cheapestRunPageUs, runUs / m_runPages);
    m_runBegan = nowUs;
    m_runPages = 0;
}

void DocumentCheckForecast::EmptyPagesChecked(qint64 emptyUs, int emptyPages)
{
    if (emptyPages > 0)
        m_emptyPageUs = std::min(m_emptyPageUs, std::max<qint64>(emptyUs, 0) / emptyPages);
}

void DocumentCheckForecast::MeasureEmptyPages(const std::function<bool()>& checkEmpty, const std::function<qint64()>& nowUs,
                                              qint64 pagesLeft, const std::function<qint64()>& leftUs)
{
    const qint64 began = nowUs();
    qint64 now = began;
    qint64 runBegan = began;
    int pages = 0;
    int runPages = 0;
    bool measured = false;
    while (pages < kMostEmptyPages && now - began < kMostEmptyUs && checkEmpty()) {
        ++pages;
        ++runPages;
        now = nowUs();
        if (now - runBegan < kEmptyRunUs)
            continue;
        // 10,000 us over 20 pages counts as 450 each.
        EmptyPagesChecked((now - runBegan) * 9 / 10, runPages);
        measured = true;
        runBegan = now;
        runPages = 0;
        if (!RestCannotFit(pagesLeft, leftUs()))
            break;
    }
    // A run shorter than the clock can tell counts only where it is all there is.
    if (!measured)
        EmptyPagesChecked((now - runBegan) * 9 / 10, runPages);
    // Shifts the open page run's start, or its next page would be charged for this measuring.
    Paused(nowUs() - began);
}

qint64 DocumentCheckForecast::LeastPageUs() const
{
    // Empty pages alone give no figure.
    if (m_cheapestRunPageUs == kNone)
        return kNone;
    if (m_emptyPageUs == kNone)
        return m_cheapestRunPageUs;
    return std::min(m_cheapestRunPageUs, m_emptyPageUs + (m_leastAskingUs == kNone ? 0 : m_leastAskingUs));
}

bool DocumentCheckForecast::RestCannotFit(qint64 pagesLeft, qint64 leftUs) const
{
    // With leftUs overspent, the quotient below can be negative and even zero pages would exceed
    // it.
    if (pagesLeft <= 0)
        return false;
    const qint64 measured = LeastPageUs();
    const qint64 least = measured == kNone ? kLeastPageUs : std::max(measured, kLeastPageUs);
    // pagesLeft x least > leftUs, without overflow.
    return pagesLeft > leftUs / least;
}
