#pragma once
// Places on the demo finance user's 1920x1080 main window: the toolbar button of 报销单审核, and
// the first row of the page's query list with the height of its rows; and the title strip's
// 浏览审核 and the check results pane's 通过, found where the page lays them out for the bill it
// shows.

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

namespace e2etest {

inline const QPoint kReviewButton(188, 78);
inline const QPoint kFirstQueryRow(900, 282);
inline constexpr int kQueryRowHeight = 24;

// The check results pane stands at the foot of the invoices' column beside the forms, or beside
// the invoices over the forms, as the page lays out the bill it shows: its green 通过 (enabled: a
// bill waiting for review, or one whose invoices all passed) is looked for right of the navigators
// under the title strip (whose 扫描审核 and stamp may be green too). Empty when no green face is
// there.
inline QRect FindPassButton(const QImage& screen)
{
    const QRect band = QRect(480, 300, 1440, 780).intersected(screen.rect());
    QRect found;
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x) {
            const QRgb pixel = screen.pixel(x, y);
            if (qGreen(pixel) > qRed(pixel) + 60 && qGreen(pixel) > qBlue(pixel) + 30)
                found |= QRect(x, y, 1, 1);
        }
    return found;
}

// A face of the title strip's buttons: they stand right of the navigator's edge, which the page
// plans for its bills, so they are looked for in the strip's band right of the navigators' least,
// above their trees, by their colour. Empty when no such face is there.
template <typename IsFace>
QRect FindTitleStripFace(const QImage& screen, IsFace isFace)
{
    const QRect band = QRect(150, 135, 1000, 50).intersected(screen.rect());
    QRect found;
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x)
            if (isFace(screen.pixel(x, y)))
                found |= QRect(x, y, 1, 1);
    return found;
}

// The strip's blue 浏览审核.
inline QRect FindBrowseReviewButton(const QImage& screen)
{
    return FindTitleStripFace(screen, [](QRgb pixel) { return qBlue(pixel) > qRed(pixel) + 100 && qBlue(pixel) > qGreen(pixel) + 60; });
}

// The strip's green 扫描审核 beside it.
inline QRect FindScanReviewButton(const QImage& screen)
{
    return FindTitleStripFace(screen, [](QRgb pixel) { return qGreen(pixel) > qRed(pixel) + 80 && qGreen(pixel) > qBlue(pixel) + 10; });
}

// The left edge of the empty text box a point lies in, scanning left from it on the screen: the
// first pixel dark enough to be the box's frame (an empty box is light inside, and its width
// follows the room the page gives its pane). -1 where none is found.
inline int EmptyBoxLeftEdge(const QImage& screen, QPoint inside)
{
    if (!screen.rect().contains(inside))
        return -1;
    for (int x = inside.x(); x >= 0; --x)
        if (QColor(screen.pixel(x, inside.y())).lightness() < 200)
            return x;
    return -1;
}

}  // namespace e2etest
