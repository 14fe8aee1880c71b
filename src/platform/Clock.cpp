/*
 * Gives the current time from one place, which a TestClock can replace. The replacement is a
 * single shared optional guarded by g_clockMutex: while it is set Now() returns it, and destroying
 * a TestClock empties it.
 */
#include "platform/Clock.h"

#include <mutex>
#include <optional>

namespace platform {
namespace {
std::mutex g_clockMutex;
std::optional<QDateTime>& testTime()
{
    static std::optional<QDateTime> time;
    return time;
}
}  // namespace

QDateTime Now()
{
    std::lock_guard lock(g_clockMutex);
    if (testTime())
        return *testTime();
    return QDateTime::currentDateTime();
}

qint64 NowMSecs()
{
    return Now().toMSecsSinceEpoch();
}

TestClock::TestClock(const QDateTime& start)
{
    set(start);
}

TestClock::~TestClock()
{
    std::lock_guard lock(g_clockMutex);
    testTime().reset();
}

void TestClock::set(const QDateTime& time)
{
    std::lock_guard lock(g_clockMutex);
    testTime() = time;
}

void TestClock::advanceMSecs(qint64 msecs)
{
    // Works on testTime() directly, since calling now() or set() here would lock the same mutex
    // twice.
    std::lock_guard lock(g_clockMutex);
    testTime() = testTime()->addMSecs(msecs);
}

QDateTime TestClock::now() const
{
    std::lock_guard lock(g_clockMutex);
    return *testTime();
}

}  // namespace platform
