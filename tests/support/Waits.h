#pragma once
// Waiting in tests: until a condition holds, with one generous bound for all; and on what a
// screen shows, until a part of it changes from an earlier picture or until it has stopped
// changing. A picture comes from a grab function (a screenshot of an X display, a widget's
// grab), so the same waits serve the end-to-end tests and the widget tests.

#include <QImage>
#include <QRect>
#include <QTest>

#include <functional>

namespace testsupport {

// How long a test waits for something it expects: the one bound of the whole suite. A wait ends as
// soon as its condition holds, so a condition that holds costs nothing whatever the bound; the
// bound only decides how long a real failure takes to report, and is minutes so that a machine
// busy with other work never turns a slow answer into a failure.
inline constexpr int kPatientMs = 5 * 60 * 1000;

// Runs the event loop until the condition holds; false when it did not within kPatientMs. A test
// whose subject is the time itself (a countdown, a time-out) calls QTest::qWaitFor with its own
// bound and says so beside it.
inline bool WaitUntil(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, kPatientMs);
}

using GrabFunction = std::function<QImage()>;

// The part of the picture inside the area; the whole picture for an empty area.
inline QImage PartOf(const QImage& picture, const QRect& area)
{
    return area.isEmpty() ? picture : picture.copy(area);
}

// Waits until the area of the grabbed picture differs from the same area of before; false when it
// did not within the time.
inline bool WaitForChange(const GrabFunction& grab, const QImage& before, const QRect& area = {}, int timeoutMs = kPatientMs)
{
    const QImage old = PartOf(before, area);
    return QTest::qWaitFor(
        [&] {
            const QImage now = grab();
            return !now.isNull() && PartOf(now, area) != old;
        },
        timeoutMs);
}

// Waits until two pictures grabbed one after the other show the area alike: whatever was being
// drawn there is drawn. False when it kept changing for the whole time. A blinking text cursor
// inside the area only delays the end until two grabs fall into the same phase. The still
// picture of the area goes to *picture when asked for.
inline bool WaitForStill(const GrabFunction& grab, const QRect& area = {}, int timeoutMs = kPatientMs, QImage* picture = nullptr)
{
    QImage last;
    const bool still = QTest::qWaitFor(
        [&] {
            const QImage now = PartOf(grab(), area);
            const bool same = !now.isNull() && now == last;
            last = now;
            return same;
        },
        timeoutMs);
    if (picture) *picture = last;
    return still;
}

// Both: the area changed from before and then stopped changing.
inline bool WaitForRedrawn(const GrabFunction& grab, const QImage& before, const QRect& area = {}, int timeoutMs = kPatientMs)
{
    return WaitForChange(grab, before, area, timeoutMs) && WaitForStill(grab, area, timeoutMs);
}

}  // namespace testsupport
