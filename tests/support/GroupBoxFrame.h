#pragma once
// The lines of a group box's frame as the screen shows them, and whether the widgets a host lays
// over the box leave those lines whole: the box is drawn alone (without what lies over it) at the
// screen's pixel ratio to find its top and bottom lines, then the host's own drawing of the box's
// place is compared with it along those lines.

#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <optional>

namespace testsupport {

struct GroupBoxFrameLines {
    qreal ratio = 1.0;
    // Device-pixel rows of the box: the first and last of its top line, the first and last of
    // its bottom line (a line may be more than one device pixel thick).
    int topFirst = -1;
    int topLast = -1;
    int bottomFirst = -1;
    int bottomLast = -1;
    // The logical rectangle between the two lines, in the box's parent's coordinates.
    QRect inside;
};

namespace groupboxframe {

inline bool Differs(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 24;
}

// The share of the row's pixels between 5 % and 95 % of its width for which the test holds.
template <typename Test>
double RowShare(const QImage& image, Test test)
{
    const int from = image.width() / 20;
    const int to = image.width() - image.width() / 20;
    int hits = 0;
    for (int x = from; x < to; ++x)
        if (test(x)) ++hits;
    return to > from ? double(hits) / (to - from) : 0.0;
}

inline QImage BoxAlone(const QGroupBox& box, qreal ratio)
{
    QImage image(QSize(int(std::lround(box.width() * ratio)), int(std::lround(box.height() * ratio))),
                 QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    const QRgb background = box.palette().color(QPalette::Window).rgb();
    image.fill(background);
    const_cast<QGroupBox&>(box).render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return image;
}

}  // namespace groupboxframe

// The frame's top and bottom lines: the first and the last device-pixel rows across most of the
// box's width (its corners aside) drawn in another colour than the window's. Empty when none.
inline std::optional<GroupBoxFrameLines> FrameLinesOf(const QGroupBox& box)
{
    GroupBoxFrameLines lines;
    lines.ratio = box.devicePixelRatioF();
    const QImage alone = groupboxframe::BoxAlone(box, lines.ratio);
    const QRgb background = box.palette().color(QPalette::Window).rgb();
    const auto isLine = [&](int y) {
        return groupboxframe::RowShare(alone, [&](int x) { return groupboxframe::Differs(alone.pixel(x, y), background); }) >= 0.9;
    };
    for (int y = 0; y < alone.height() && lines.topFirst < 0; ++y)
        if (isLine(y)) lines.topFirst = y;
    if (lines.topFirst < 0) return std::nullopt;
    lines.topLast = lines.topFirst;
    while (lines.topLast + 1 < alone.height() && isLine(lines.topLast + 1)) ++lines.topLast;
    for (int y = alone.height() - 1; y > lines.topLast && lines.bottomLast < 0; --y)
        if (isLine(y)) lines.bottomLast = y;
    if (lines.bottomLast < 0) return std::nullopt;
    lines.bottomFirst = lines.bottomLast;
    while (lines.bottomFirst - 1 > lines.topLast && isLine(lines.bottomFirst - 1)) --lines.bottomFirst;
    // Logical rows wholly between the lines.
    const int insideTop = int(std::ceil((lines.topLast + 1) / lines.ratio - 1e-6));
    const int insideBottom = int(std::floor(lines.bottomFirst / lines.ratio + 1e-6)) - 1;
    lines.inside = QRect(box.x(), box.y() + insideTop, box.width(), insideBottom - insideTop + 1);
    return lines;
}

// The least share, over the device rows of the frame's top line, of the line that the host's
// drawing of the box's place shows as the box alone draws it.
inline double TopLineShownShare(const QGroupBox& box, const QWidget& host, const GroupBoxFrameLines& lines)
{
    const QImage alone = groupboxframe::BoxAlone(box, lines.ratio);
    const QRect place(box.mapTo(&host, QPoint(0, 0)), box.size());
    const QImage shown = const_cast<QWidget&>(host).grab(place).toImage().convertToFormat(QImage::Format_RGB32);
    if (shown.size() != alone.size()) return 0.0;
    double least = 1.0;
    for (int y = lines.topFirst; y <= lines.topLast; ++y)
        least = std::min(least, groupboxframe::RowShare(shown, [&](int x) {
                             return !groupboxframe::Differs(shown.pixel(x, y), alone.pixel(x, y));
                         }));
    return least;
}

}  // namespace testsupport
