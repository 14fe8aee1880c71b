#pragma once
// Places on the demo finance user's 1920x1080 main window: the toolbar button of 报销单审核, and
// the first row of the page's query list with the height of its rows; and the check results
// pane's 通过, found where the page lays it out for the bill it shows.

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

}  // namespace e2etest
