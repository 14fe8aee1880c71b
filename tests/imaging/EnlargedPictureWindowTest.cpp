// The window a click on a picture opens, on an X server with a window manager that frames its
// windows, as a laptop's desktop does: a taxi receipt's face, far taller than wide, opened at
// 1366 x 768 with the desktop at 150 % reached past the screen's bottom edge by the frame's
// title, its end out of sight, and nothing scrolled it into view.

#include "imaging/CPageBillManageShowImage.h"
#include "imaging/EnlargedPictureWindow.h"
#include "support/Waits.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

const QColor kTopMark(220, 20, 20);
const QColor kBottomMark(20, 20, 220);
constexpr QSize kTallPicture(300, 1100);
constexpr int kMarkHeight = 40;

// A picture of a long receipt's proportions, its first and last rows marked in colours of their own.
QImage TallPicture()
{
    QImage picture(kTallPicture, QImage::Format_RGB32);
    picture.fill(QColor(235, 235, 235));
    QPainter painter(&picture);
    painter.fillRect(QRect(0, 0, kTallPicture.width(), kMarkHeight), kTopMark);
    painter.fillRect(QRect(0, kTallPicture.height() - kMarkHeight, kTallPicture.width(), kMarkHeight), kBottomMark);
    return picture;
}

bool Near(QRgb pixel, const QColor& colour)
{
    return std::abs(qRed(pixel) - colour.red()) < 40 && std::abs(qGreen(pixel) - colour.green()) < 40 &&
           std::abs(qBlue(pixel) - colour.blue()) < 40;
}

// The rows of the screen that show the colour.
int RowsShowing(const QImage& screen, const QColor& colour)
{
    int rows = 0;
    for (int y = 0; y < screen.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        int hits = 0;
        for (int x = 0; x < screen.width(); ++x)
            hits += Near(line[x], colour);
        rows += hits > 10;
    }
    return rows;
}

}  // namespace

TEST(EnlargedPictureOnX, ATallPictureShowsWholeWithBothEndsInsideTheScreen)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server with a window manager (run through tests/support/on-x-screen)";
    QWidget host;
    host.setWindowTitle(QStringLiteral("发票详情"));
    host.resize(400, 300);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host, testsupport::kPatientMs));

    EnlargedPictureWindow* window = EnlargedPictureWindow::Open(TallPicture(), host);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, testsupport::kPatientMs));
    QScreen* screen = window->screen();
    const QRect room = screen->availableGeometry();
    // The window manager frames the window a moment after it is shown.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return window->frameGeometry() != window->geometry(); }))
        << "no window manager framed the window";
    const auto grabScreen = [&] { return screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32); };
    // Both marks nearly as tall on the screen as the page draws them at the picture's fitted size
    // (the page's rings cover a few rows of each).
    const auto markRows = [&] {
        const qreal ratio = window->devicePixelRatioF();
        return int(window->Page().GetImageRect().height() * double(kMarkHeight) / kTallPicture.height() * ratio * 0.7);
    };
    const bool whole = testsupport::WaitUntil([&] {
        if (!room.contains(window->frameGeometry()))
            return false;
        const QImage shown = grabScreen();
        return RowsShowing(shown, kTopMark) >= markRows() && RowsShowing(shown, kBottomMark) >= markRows();
    });
    const QImage shown = grabScreen();
    const QRect frame = window->frameGeometry();
    EXPECT_TRUE(whole) << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
                       << " in the room " << room.width() << "x" << room.height() << "; top mark on "
                       << RowsShowing(shown, kTopMark) << " rows, bottom mark on " << RowsShowing(shown, kBottomMark)
                       << " rows, of " << markRows();
    // Fitted whole into the page rather than cut: the picture stands inside the page's area.
    const QRect page(QPoint(0, 0), window->Page().ClientRect().size());
    EXPECT_TRUE(page.contains(window->Page().GetImageRect()));
    window->close();
}
