#include "imaging/DocumentCheckForecast.h"

#include <algorithm>

void DocumentCheckForecast::PageChecked(qint64 nowUs)
{
    ++m_runPages;
    const qint64 runUs = nowUs - m_runBegan;
    if (runUs < kRunUs)
        return;
    m_cheapestRunPageUs = std::min(m_cheapestRunPageUs, runUs / m_runPages);
    m_runBegan = nowUs;
    m_runPages = 0;
}

void DocumentCheckForecast::EmptyPagesChecked(qint64 emptyUs, int emptyPages)
{
    if (emptyPages > 0)
        m_emptyPageUs = std::max<qint64>(emptyUs, 0) / emptyPages;
}

qint64 DocumentCheckForecast::LeastPageUs() const
{
    if (m_cheapestRunPageUs == kNone)
        return kNone;
    if (m_emptyPageUs == kNone)
        return m_cheapestRunPageUs;
    return std::min(m_cheapestRunPageUs, m_emptyPageUs + (m_leastAskingUs == kNone ? 0 : m_leastAskingUs));
}

bool DocumentCheckForecast::RestCannotFit(qint64 pagesLeft, qint64 leftUs) const
{
    if (pagesLeft <= 0)
        return false;
    const qint64 measured = LeastPageUs();
    const qint64 least = measured == kNone ? kLeastPageUs : std::max(measured, kLeastPageUs);
    // pagesLeft x least > leftUs, without overflow.
    return pagesLeft > leftUs / least;
}
