/*
 * Judges each refresh tick as quiet or not and names the timer change that follows; the order is
 * BeginTick, FetchDone, EndTick.
 */
#include "review/ScanRefreshTimerRule.h"

#include <algorithm>

void ScanRefreshTimerRule::BeginTick(int pageCount)
{
    m_pageCount = pageCount;
    // A tick that never reaches FetchDone therefore ends as quiet.
    m_quiet = true;
}

bool ScanRefreshTimerRule::FetchDone(int code, bool complete, const std::vector<ScanCheckInfo>& pages)
{
    const bool recognising = std::any_of(pages.begin(), pages.end(), [](const ScanCheckInfo& page) {
        return page.examineStateCode == kRecognisingState;
    });
    // With 3 pages shown before, a fetch of 4 is not quiet.
    m_quiet = code == 0 && complete && static_cast<int>(pages.size()) == m_pageCount && !recognising;
    return m_quiet;
}

ScanTimerCommand ScanRefreshTimerRule::EndTick(int timerId) const
{
    if (!m_quiet)
        return {};
    if (timerId == kRefreshTimer)
        return {kRefreshTimer, kConfirmTimer, kConfirmPeriodMs};
    if (timerId == kConfirmTimer)
        return {kConfirmTimer, 0, 0};
    return {};
}
