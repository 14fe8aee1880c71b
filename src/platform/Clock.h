#pragma once
// The one clock the program reads. Tests set it to a fixed time and advance it by hand;
// countdowns and time-stamped names take their time from here.

#include <QDateTime>
#include <functional>

namespace platform {

// Local date and time now.
QDateTime Now();
// Milliseconds since the epoch now.
qint64 NowMSecs();

// A settable clock for tests. While one exists it replaces the system clock.
class TestClock {
public:
    explicit TestClock(const QDateTime& start);
    ~TestClock();
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    void set(const QDateTime& time);
    void advanceMSecs(qint64 msecs);
    QDateTime now() const;
};

}  // namespace platform
