/*
 * Sends wheel, mouse and key events to the two picture pages, CPageBillManageShowImage and
 * CPageBillInputShowImage, and checks where the picture ends up and what is painted. Both are used
 * through CImageViewerPage where they behave alike. A zoom of 1 means fitted to the page, so
 * scale, zoom and offset together give the picture's rectangle. The input page also has a
 * one-pixel border and signals its view, which lets a second one follow it. The management page is
 * fitted by a call to FitToWindow after SetImage, while the input page takes its view as arguments
 * of SetImage.
 */
#include "imaging/CPageBillInputShowImage.h"
#include "imaging/CPageBillManageShowImage.h"
#include "imaging/CRawImage.h"
#include "imaging/ImageFetcher.h"
#include "support/DrawnFace.h"
#include "support/FileBytes.h"
#include "support/ScannedPagePdf.h"
#include "support/Waits.h"
#include "support/ScopedResponders.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// A picture file of the given size, grey with a red top-left and a blue bottom-right pixel.
QString PictureFile(int width, int height)
{
    // The counter gives each call a folder of its own, so one test can hold several pictures at
    // once.
    static int serial = 0;
    QImage picture(width, height, QImage::Format_RGB888);
    picture.fill(QColor(120, 120, 120));
    picture.setPixelColor(0, 0, Qt::red);
    picture.setPixelColor(width - 1, height - 1, Qt::blue);
    // PNG keeps the single red and blue pixels exact, which the checks on colour need.
    const QString path = testsupport::FreshFolder(QString("viewer-%1").arg(++serial)) + "/picture.png";
    picture.save(path);
    return path;
}

// The delta is the vertical angle, 120 for one notch of a common wheel. sendEvent returns after
// the page has handled it, so the result can be checked at once.
void Wheel(QWidget& page, QPointF at, int delta)
{
    QWheelEvent event(at, page.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&page, &event);
}

// The buttons are those held after the event: a release passes none. A move names no button of its
// own, as Qt expects, and shows a drag through the held buttons alone.
void Mouse(QWidget& page, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), page.mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&page, &event);
}

// One move carries the whole distance. Both points should lie on the page, since leaving it ends
// the drag.
void Drag(QWidget& page, QPoint from, QPoint to)
{
    Mouse(page, QEvent::MouseButtonPress, from, Qt::LeftButton);
    Mouse(page, QEvent::MouseMove, to, Qt::LeftButton);
    Mouse(page, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// Reads three bytes a pixel in the order blue, green, red, so it suits 24-bit images only.
QColor Corner(const CRawImage& image, int x, int y)
{
    const uchar* p = image.GetRow(y) + 3 * x;
    return QColor(p[2], p[1], p[0]);
}

}  // namespace

TEST(ViewerPage, FitCentresAlongTheOtherAxis)
{
    struct Case { int w, h; QPoint offset; };
    // 500 / 2000 gives a scale of 0.25 and a picture of 500 x 250; the 250 pixels left over are
    // split into 125 on either side.
    for (const Case& c : {Case{2000, 1000, {0, 125}}, Case{1000, 2000, {125, 0}}}) {
        CPageBillManageShowImage page;
        page.resize(500, 500);
        page.SetImage(PictureFile(c.w, c.h), 0);
        page.FitToWindow();
        EXPECT_DOUBLE_EQ(page.GetFitScale(), 0.25);
        EXPECT_EQ(page.GetOffset(), c.offset);
        EXPECT_EQ(page.GetImageRect(), QRect(c.offset, QSize(c.w / 4, c.h / 4)));
    }
    CPageBillInputShowImage twin;
    twin.resize(502, 502);   // a one-pixel border around 500 x 500
    twin.SetImage(PictureFile(2000, 1000), 0, 0, 0, 1.0);
    EXPECT_DOUBLE_EQ(twin.GetFitScale(), 0.25);
    // The origin is counted from inside the border, so it is 0 and 125, not 1 and 126.
    EXPECT_EQ(twin.GetOrigin(), QPoint(0, 125));
}

TEST(ViewerPage, ButtonsZoomInStepsWithinLimitsTheWheelGoesFurther)
{
    CPageBillInputShowImage page;
    page.resize(402, 402);
    page.SetImage(PictureFile(400, 400), 0, 0, 0, 1.0);
    // A button adds 0.1 as long as the zoom is still below 3, so 2.95 may pass the limit once and
    // reach 3.05; the next click does nothing.
    page.SetViewState(0, 0, 2.95);
    page.ZoomIn();
    EXPECT_NEAR(page.GetZoom(), 3.05, 1e-9);
    page.ZoomIn();
    EXPECT_NEAR(page.GetZoom(), 3.05, 1e-9);
    // Four notches of 0.05 add 0.2 to 3.05, though the button had already stopped there.
    for (int i = 0; i < 4; ++i)
        Wheel(page, {200, 200}, 120);
    EXPECT_NEAR(page.GetZoom(), 3.25, 1e-9);

    // The lower limit works the same way at 0.5: 0.55 may step to 0.45, and no further.
    page.SetViewState(0, 0, 0.55);
    page.ZoomOut();
    EXPECT_NEAR(page.GetZoom(), 0.45, 1e-9);
    page.ZoomOut();
    EXPECT_NEAR(page.GetZoom(), 0.45, 1e-9);

    page.SetViewState(0, 0, 0.6);
    for (int i = 0; i < 5; ++i)
        Wheel(page, {200, 200}, -120);
    // Steps of 0.05 from 0.6 may land on 0.5 or a rounding error above it, and in the latter case
    // one more step is taken. The range allows both ends.
    EXPECT_LE(page.GetZoom(), 0.5);
    EXPECT_GT(page.GetZoom(), 0.44);
    // Forty notches taken in full would give 0.55 - 2.0, a negative zoom.
    page.SetViewState(0, 0, 0.55);
    Wheel(page, {200, 200}, -120 * 40);   // one huge flick stops at one step below the limit
    EXPECT_NEAR(page.GetZoom(), 0.45, 1e-9);
}

TEST(ViewerPage, TouchpadDeltasZoomInProportion)
{
    CPageBillInputShowImage page;
    page.resize(402, 402);
    page.SetImage(PictureFile(400, 400), 0, 0, 0, 1.0);
    // 15 is an eighth of a notch, so the zoom changes by 0.05 / 8 = 0.00625; small deltas are
    // neither rounded away nor saved up.
    Wheel(page, {200, 200}, 15);
    EXPECT_NEAR(page.GetZoom(), 1.00625, 1e-12);
    Wheel(page, {200, 200}, -15);
    EXPECT_NEAR(page.GetZoom(), 1.0, 1e-12);
}

TEST(ViewerPage, WheelKeepsThePointUnderTheCursor)
{
    CPageBillManageShowImage page;
    page.resize(500, 500);
    page.SetImage(PictureFile(1000, 1000), 0);
    page.FitToWindow();
    // The picture must first outgrow the page, because one that fits is held by the page's edges
    // and can't shift freely to follow the cursor.
    for (int i = 0; i < 10; ++i)
        Wheel(page, {250, 250}, 120);   // picture now larger than the page
    const QPointF cursor(180, 310);
    for (int delta : {120, 120, -120, 240}) {
        const QRect before = page.GetImageRect();
        // u and v are the cursor's place as a fraction of the picture. The same fractions of the
        // new rectangle must fall under the cursor again, within the one pixel that whole-number
        // rectangles can cost.
        const double u = (cursor.x() - before.left()) / before.width();
        const double v = (cursor.y() - before.top()) / before.height();
        Wheel(page, cursor, delta);
        const QRect after = page.GetImageRect();
        EXPECT_NEAR(after.left() + u * after.width(), cursor.x(), 1.0) << delta;
        EXPECT_NEAR(after.top() + v * after.height(), cursor.y(), 1.0) << delta;
    }
}

TEST(ViewerPage, DraggingKeepsThePictureAtItsEdges)
{
    CPageBillManageShowImage page;
    page.resize(500, 500);
    page.SetImage(PictureFile(200, 100), 0);   // fit 2.5: 500 x 250, centred at (0, 125)
    page.FitToWindow();
    page.ZoomOut();
    page.ZoomOut();   // 0.8: 400 x 200, smaller than the page
    // Each move is made in two halves so that the cursor stays on the page: 250 + 200 is inside
    // 500, while 250 + 400 would leave it and end the drag. Together they exceed the free space of
    // 100 pixels across and 300 down.
    for (QPoint move : {QPoint(400, 400), QPoint(-400, -400), QPoint(300, -300)}) {
        Drag(page, {250, 250}, QPoint(250, 250) + move / 2);
        Drag(page, {250, 250}, QPoint(250, 250) + move / 2);
        // A picture smaller than the page must stay wholly inside it. QRect's right and bottom are
        // the last pixels covered, hence 499 for a page of 500.
        const QRect shown = page.GetImageRect();
        EXPECT_GE(shown.left(), 0);
        EXPECT_GE(shown.top(), 0);
        EXPECT_LE(shown.right(), 499);
        EXPECT_LE(shown.bottom(), 499);
    }
    // Thirty clicks are more than the limit lets through; the surplus ones have no effect.
    for (int i = 0; i < 30; ++i)
        page.ZoomIn();   // 3.0+: 1500 x 750, larger than the page
    for (QPoint move : {QPoint(240, 240), QPoint(-240, -240)}) {
        // Six drags of 240 make 1440 pixels, enough to cross the 1000 by which the picture is
        // wider than the page.
        for (int i = 0; i < 6; ++i)
            Drag(page, {250, 250}, QPoint(250, 250) + move);
        // For a larger picture the rule turns round: it must cover the page, so no edge may come
        // inside.
        const QRect shown = page.GetImageRect();
        EXPECT_LE(shown.left(), 0);
        EXPECT_LE(shown.top(), 0);
        EXPECT_GE(shown.right(), 499);
        EXPECT_GE(shown.bottom(), 499);
    }
}

TEST(ViewerPage, LeavingThePageEndsTheDrag)
{
    CPageBillManageShowImage page;
    page.resize(300, 300);
    page.SetImage(PictureFile(100, 100), 0);
    page.FitToWindow();
    Mouse(page, QEvent::MouseButtonPress, {150, 150}, Qt::LeftButton);
    EXPECT_TRUE(page.IsDragging());
    // The move to x = -5 ends the drag without a release. The next move still reports the button
    // as held, yet must not pick the drag up again.
    Mouse(page, QEvent::MouseMove, {-5, 150}, Qt::LeftButton);
    EXPECT_FALSE(page.IsDragging());
    const QPoint offset = page.GetOffset();
    Mouse(page, QEvent::MouseMove, {100, 100}, Qt::LeftButton);
    EXPECT_EQ(page.GetOffset(), offset);
}

TEST(ViewerPage, AnglesTurnThePicture)
{
    struct Case { int angle; int width; QPoint red; };
    // 30 x 20 picture, red pixel at the top-left.
    const Case cases[] = {
        {0, 30, {0, 0}}, {45, 30, {0, 0}}, {90, 20, {0, 29}}, {180, 30, {29, 19}}, {270, 20, {19, 0}},
    };
    const QString path = PictureFile(30, 20);
    for (const Case& c : cases) {
        CPageBillManageShowImage page;
        page.resize(300, 300);
        page.SetImage(path, c.angle);
        // GetImage gives the picture already turned, so its width and height are swapped at 90 and
        // 270.
        const CRawImage& image = *page.GetImage();
        EXPECT_EQ(image.GetWidth(), c.width) << c.angle;
        EXPECT_EQ(Corner(image, c.red.x(), c.red.y()), QColor(Qt::red)) << c.angle;

        CPageBillInputShowImage twin;
        twin.resize(302, 302);
        twin.SetImage(path, c.angle, 0, 0, 2.0);
        EXPECT_EQ(twin.GetImage()->GetWidth(), c.width);
        // A quarter turn on the input page drops the zoom passed in and starts at the fit; 0, 45
        // and 180 keep the 2.0.
        EXPECT_DOUBLE_EQ(twin.GetZoom(), c.angle == 90 || c.angle == 270 ? 1.0 : 2.0) << c.angle;
    }
    CPageBillManageShowImage page;
    page.resize(300, 300);
    page.SetImage(path, 0);
    // Turning right is clockwise, so the red pixel lands where an angle of 270 puts it, and
    // turning left brings it back.
    page.RotateRight();
    EXPECT_EQ(Corner(*page.GetImage(), 19, 0), QColor(Qt::red));
    page.RotateLeft();
    EXPECT_EQ(Corner(*page.GetImage(), 0, 0), QColor(Qt::red));
}

TEST(ViewerPage, TwinReportsItsViewAndASecondTwinFollows)
{
    const QString path = PictureFile(800, 600);
    CPageBillInputShowImage left, right;
    left.resize(402, 402);
    right.resize(402, 402);
    left.SetImage(path, 0, 0, 0, 1.0);
    right.SetImage(path, 0, 0, 0, 1.0);
    // Values no view here would have, so a signal that never came can't pass for a right one.
    ImageViewState state{9, 9, 9.0};
    left.GetViewState();
    QPoint offset;
    double zoom = 0;
    left.GetViewState(offset, zoom);
    EXPECT_EQ(offset, QPoint(0, 0));

    int reports = 0;
    // The direct connection runs the handler inside sendEvent, so the count and the second page
    // are up to date when Wheel or Mouse returns. Only the left page is connected, so moving the
    // right one adds no report and starts no loop.
    QObject::connect(&left, &CPageBillInputShowImage::imageViewChanged, &left,
        [&](CPageBillInputShowImage* page, const ImageViewState& s) {
            ++reports;
            state = s;
            EXPECT_EQ(page, &left);
            right.SetViewState(s.x, s.y, s.zoom);
        }, Qt::DirectConnection);
    Wheel(left, {200, 200}, 120);
    EXPECT_EQ(reports, 1);
    EXPECT_NEAR(state.zoom, 1.05, 1e-12);
    Wheel(left, {200, 200}, 0);
    EXPECT_EQ(reports, 2) << "every wheel event with a picture reports, also when nothing changed";

    for (int i = 0; i < 10; ++i)
        Wheel(left, {200, 200}, 120);
    Mouse(left, QEvent::MouseButtonPress, {200, 200}, Qt::LeftButton);
    Mouse(left, QEvent::MouseMove, {190, 180}, Qt::LeftButton);
    Mouse(left, QEvent::MouseMove, {170, 160}, Qt::LeftButton);
    Mouse(left, QEvent::MouseButtonRelease, {170, 160}, Qt::NoButton);
    // Two reports so far, ten from the wheel and one from each of the two moves; the press and the
    // release send none.
    EXPECT_EQ(reports, 14);
    const ImageViewState mine = left.GetViewState();
    EXPECT_EQ(state.x, mine.x);
    EXPECT_EQ(state.y, mine.y);
    const ImageViewState theirs = right.GetViewState();
    EXPECT_EQ(theirs.x, mine.x);
    EXPECT_EQ(theirs.y, mine.y);
    EXPECT_DOUBLE_EQ(theirs.zoom, mine.zoom);
    // The rectangles agree only because both pages have the same size: the zoom is relative to
    // each page's own fit.
    EXPECT_EQ(right.GetImageRect(), left.GetImageRect());
}

TEST(ViewerPage, WhiteBackgroundAndRaisedRings)
{
    struct Case { bool twin; int outerShade; };
    for (const Case& c : {Case{false, 80}, Case{true, 90}}) {
        // Holding either page as a QWidget lets one set of pixel checks serve both kinds.
        std::unique_ptr<QWidget> holder;
        QPoint origin;
        if (c.twin) {
            auto page = std::make_unique<CPageBillInputShowImage>();
            page->resize(402, 402);
            page->SetImage(PictureFile(200, 100), 0, 0, 0, 1.0);
            origin = QPoint(1, 1);
            holder = std::move(page);
        } else {
            auto page = std::make_unique<CPageBillManageShowImage>();
            page->resize(400, 400);
            page->SetImage(PictureFile(200, 100), 0);
            page->FitToWindow();
            holder = std::move(page);
        }
        const QImage shot = holder->grab().toImage();
        // The rectangle is counted inside the border, the grabbed image from the widget's corner;
        // the origin of (1, 1) makes up the difference on the input page.
        const QRect r = static_cast<CImageViewerPage*>(holder.get())->GetImageRect().translated(origin);
        ASSERT_EQ(r, QRect(QPoint(0, 100), QSize(400, 200)).translated(origin));
        EXPECT_EQ(shot.pixelColor(origin + QPoint(5, 5)), QColor(Qt::white)) << "background";
        EXPECT_EQ(shot.pixelColor(origin + QPoint(200, 350)), QColor(Qt::white));
        // Samples are taken at the middle of each side, away from the corners where light and dark
        // rings meet.
        const int mid = r.center().x();
        struct Ring { int inset; int light; int dark; };
        // The inset counts inward from the picture's edge. Top and left are light, bottom and
        // right dark, which makes the frame look raised; only the outermost dark shade differs
        // between the pages.
        for (const Ring& ring : {Ring{0, 255, c.outerShade}, Ring{1, 250, 130}, Ring{2, 227, 160}}) {
            EXPECT_EQ(shot.pixelColor(mid, r.top() + ring.inset), QColor(ring.light, ring.light, ring.light)) << ring.inset;
            EXPECT_EQ(shot.pixelColor(r.left() + ring.inset, r.center().y()), QColor(ring.light, ring.light, ring.light));
            EXPECT_EQ(shot.pixelColor(r.right() - ring.inset, r.center().y()), QColor(ring.dark, ring.dark, ring.dark)) << ring.inset;
            EXPECT_EQ(shot.pixelColor(mid, r.bottom() - ring.inset), QColor(ring.dark, ring.dark, ring.dark));
        }
        EXPECT_EQ(shot.pixelColor(r.center()), QColor(120, 120, 120)) << "the picture inside";
    }
}

// A file that cannot be decoded (no picture at all, a cut JPEG) says so in place of the picture,
// naming the file, unturned and fitted, on both kinds of page, without a message box the user did
// not ask for; nor the download-failed picture, as the file did arrive. An empty path still
// leaves the page white without a word.
TEST(ViewerPage, UndecodableFileSaysSoInPlaceAndNamesTheFile)
{
    testsupport::ScopedMessageResponder messages;
    const QString folder = testsupport::FreshFolder("viewer-bad");
    const QByteArray scan = testsupport::ScanJpeg(600, 800, 0);
    // The first file is no picture at all. The second starts as a real JPEG and is closed with an
    // end marker after half its bytes, so it can't be told as bad from its start or its end.
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {{"bad.jpg", "not a picture"}, {"cut.jpg", scan.left(scan.size() / 2) + QByteArray("\xFF\xD9", 2)}};
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const QString path = folder + "/" + file.name;
        testsupport::Write(path, file.bytes);
        // The expected picture comes from the pages' own text and drawing functions. It is
        // converted because QImage's comparison also counts the pixel format.
        const QImage words =
            CImageViewerPage::CannotShowPicture(CImageViewerPage::UndecodableText(QString::fromUtf8(file.name)))
                .convertToFormat(QImage::Format_BGR888);

        CPageBillInputShowImage page;
        page.resize(100, 100);
        // SetImage answers false although the page now holds a picture, the one with the words.
        // The angle of 90 is given to show that those words are not turned.
        EXPECT_FALSE(page.SetImage(path, 90, 0, 0, 1.0));
        EXPECT_EQ(testsupport::HeldPicture(page), words);
        CPageBillManageShowImage manage;
        manage.resize(100, 100);
        EXPECT_FALSE(manage.SetImage(path, 90));
        manage.FitToWindow();
        EXPECT_EQ(testsupport::HeldPicture(manage), words);
        EXPECT_EQ(manage.GetImageRect().width(), manage.ClientRect().width()) << "fitted";
        for (QWidget* shown : {static_cast<QWidget*>(&page), static_cast<QWidget*>(&manage)})
            EXPECT_EQ(testsupport::FailureCrossPixels(shown->grab().toImage()), 0);
        // A message box could be queued rather than opened at once, so pending events are run
        // before the count is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(messages.count(), 0) << messages.texts().join(' ').toStdString();
    }

    const int before = messages.count();
    CPageBillInputShowImage page;
    page.resize(100, 100);
    // An empty path counts as success, unlike a file that can't be decoded.
    EXPECT_TRUE(page.SetImage(QString(), 0, 0, 0, 1.0));
    EXPECT_EQ(page.grab().toImage().pixelColor(50, 50), QColor(Qt::white));
    CPageBillManageShowImage manage;
    manage.SetImage(QString(), 0);
    EXPECT_TRUE(manage.GetPath().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.count(), before);
}

TEST(ViewerPage, TwinKeepsEscapeAndReturnFromItsDialog)
{
    QDialog dialog;
    auto* page = new CPageBillInputShowImage(&dialog);
    page->resize(100, 100);
    dialog.show();
    page->setFocus();
    QApplication::setActiveWindow(&dialog);
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(page, key);
    EXPECT_TRUE(dialog.isVisible());
    // An accepted dialog would have the result 1. A rejected one has 0, the same as an untouched
    // one, so it is the visibility check that rules out Escape.
    EXPECT_EQ(dialog.result(), 0);
    // Shows that the dialog does close on Escape, so the checks before it owe their result to the
    // page.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible()) << "the dialog itself still answers Escape";
}

// A picture that reached its page before the page was laid out (a dialog's first picture, an OFD
// drawn at once) is fitted again once the page takes its size, on both kinds of page: it stood
// small in the top-left corner until the page was shown a second time. A picture the user zoomed
// or moved keeps where it was put.
TEST(ViewerPage, APictureFittedBeforeThePageTookItsSizeIsFittedToThatSize)
{
    const QString path = PictureFile(2000, 1000);
    CPageBillManageShowImage manage;
    CPageBillInputShowImage input;
    // Both pages start with a drawing area of 60 x 40, the input page being two pixels larger for
    // its border. The first fit is therefore only 60 x 30.
    manage.resize(60, 40);
    input.resize(62, 42);
    manage.SetImage(path, 0);
    manage.FitToWindow();
    input.SetImage(path, 0, 0, 0, 1.0);
    for (CImageViewerPage* page : std::initializer_list<CImageViewerPage*>{&manage, &input}) {
        SCOPED_TRACE(page == &manage ? "the management page" : "the input page");
        page->resize(page->size() + QSize(440, 460));  // a drawing area of 500 x 500
        // Qt holds back a hidden widget's resize event until it is shown, so this is when the page
        // can fit the picture again.
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
        EXPECT_EQ(page->GetImageRect().size(), QSize(500, 250)) << "the picture left at its first fit";
        EXPECT_EQ(page->GetImageRect().topLeft(), QPoint(0, 125)) << "the picture not centred";
        // Pixels: the grey picture spans the page's width in its middle row.
        const QImage shown = page->grab().toImage();
        const int middle = shown.height() / 2;
        int grey = 0;
        // Counts pixels near the picture's grey of 120, well apart from the white background. Nine
        // tenths of the width leaves room for the rings and the border.
        for (int x = 0; x < shown.width(); ++x)
            grey += qGray(shown.pixel(x, middle)) > 100 && qGray(shown.pixel(x, middle)) < 140;
        EXPECT_GE(grey, shown.width() * 9 / 10);
    }
    // Zoomed by the user, a resize leaves the zoom and place alone.
    input.ZoomIn();
    const QRect zoomed = input.GetImageRect();
    input.resize(input.size() + QSize(20, 20));
    QCoreApplication::processEvents();
    EXPECT_EQ(input.GetImageRect().size(), zoomed.size());
    // A new fit to the 520 x 520 area would have put the picture at (0, 130); the origin of the
    // earlier fit shows that none was made.
    EXPECT_EQ(input.GetOrigin(), QPoint(0, 125));
}
