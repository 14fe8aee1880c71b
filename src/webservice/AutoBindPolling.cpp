/*
 * Measures from construction, so a reused object keeps its old start; reaching the limit exactly
 * already counts as timed out.
 */
#include "webservice/AutoBindPolling.h"

#include "platform/Clock.h"

AutoBindPolling::AutoBindPolling(qint64 limitMs)
    : m_startMs(platform::NowMSecs())
    , m_limitMs(limitMs)
{
}

int AutoBindPolling::Judge(int result) const
{
    if (result != 0) return result;
    return platform::NowMSecs() - m_startMs >= m_limitMs ? kTimedOut : 0;
}
