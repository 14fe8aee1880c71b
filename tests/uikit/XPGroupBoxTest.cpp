/*
 * Checks how CXPGroupBox paints itself by showing a box of fixed size, grabbing it into an image
 * and reading single pixels. MakeBox() prepares the box, and each test then works out its probe
 * points from the metrics of the box's own title font, so they follow whatever font the machine
 * supplies. After a setter changes the look, the image has to be grabbed again, because it is a
 * copy.
 */
#include "uikit/CXPGroupBox.h"

#include "WidgetPixels.h"

#include <QFontMetrics>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using widgetpixels::At;
using widgetpixels::CountNear;
using widgetpixels::Grab;

namespace {

const QColor kOlive(150, 150, 50);
// Single pixels are compared exactly, so frame and background need clearly different colours.
const QColor kBackground(240, 240, 240);

std::unique_ptr<CXPGroupBox> MakeBox(const QString& title)
{
    auto box = std::make_unique<CXPGroupBox>(title);
    box->SetFrameColor(kOlive).SetFrameWidth(2).SetBackColor(kBackground);
    box->resize(220, 120);
    // Together with the palette below, this fills whatever the box leaves unpainted with
    // kBackground, so a gap in the outline has a known colour.
    box->setAutoFillBackground(true);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, kBackground);
    box->setPalette(palette);
    box->show();
    // An ASSERT cannot be used here, because it returns without a value and this function returns
    // the box.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    return box;
}

}  // namespace

TEST(XPGroupBox, BreaksTheOutlineBehindTheCaptionTenPixelsIn)
{
    auto box = MakeBox(QStringLiteral("行程"));
    EXPECT_EQ(box->Caption(), QStringLiteral(" 行程 "));
    const QFontMetrics metrics(box->TitleFont());
    const int cy = metrics.height();
    const int cx = metrics.horizontalAdvance(box->Caption());
    const int lineY = 1 + cy / 2;  // the outline's top edge: R.top + cy/2, drawn 2 px thick inward
    const QImage image = Grab(*box);

    // Frame colour between the rounded corner and the caption, and after the caption.
    EXPECT_EQ(At(image, 8, lineY), kOlive);
    // The caption starts at x = 11 and is cx wide. With cx = 40 it covers 11 to 50, and this probe
    // at 55 is just past it.
    EXPECT_EQ(At(image, 1 + 10 + cx + 4, lineY), kOlive);
    // Behind the caption's leading and trailing blanks the outline is broken.
    EXPECT_EQ(At(image, 1 + 10 + 1, lineY), kBackground);
    EXPECT_EQ(At(image, 1 + 10 + cx - 2, lineY), kBackground);
    // The caption's glyphs lie inside the caption's rectangle.
    EXPECT_GT(CountNear(image, QRect(11, 1, cx, cy), Qt::black, 90), 5);
    EXPECT_EQ(CountNear(image, QRect(150, 1, 60, cy), Qt::black, 90), 0);
    // The left edge runs down the side.
    EXPECT_EQ(At(image, 1, 60), kOlive);
}

TEST(XPGroupBox, EmptyCaptionDrawsAnUnbrokenOutlineAtTheTop)
{
    auto box = MakeBox(QString());
    EXPECT_EQ(box->Caption(), QString());
    const QImage image = Grab(*box);
    // Without a caption there is no half text height to add, so the top edge lies at y = 1.
    for (int x = 8; x < 210; x += 10)
        EXPECT_EQ(At(image, x, 1), kOlive) << x;
}

TEST(XPGroupBox, AlignsTheCaptionAndTreatsUnknownAlignmentsAsLeft)
{
    auto box = MakeBox(QStringLiteral("发票"));
    const QFontMetrics metrics(box->TitleFont());
    const int cx = metrics.horizontalAdvance(box->Caption());
    const int lineY = 1 + metrics.height() / 2;

    box->SetTitleAlign(2);
    QImage image = Grab(*box);
    // 219 - 10 - 2 = 207, which falls in the caption's trailing blank.
    EXPECT_EQ(At(image, 219 - 10 - 2, lineY), kBackground);  // caption ends 10 px before R's right
    EXPECT_EQ(At(image, 15, lineY), kOlive);

    // 5 stands for no known alignment. The probe at x = 15, on the outline a moment ago, must now
    // fall inside the caption again.
    box->SetTitleAlign(5);
    image = Grab(*box);
    EXPECT_EQ(At(image, 15, lineY), kBackground);
    EXPECT_EQ(At(image, 1 + 10 + cx + 4, lineY), kOlive);
}

TEST(XPGroupBox, WindowStyleFillsTitleBarAndContentInTheirColours)
{
    auto box = MakeBox(QStringLiteral("行程"));
    const QColor band(30, 144, 255);
    const QColor body(255, 255, 220);
    box->SetBoxStyle(1).SetBackColors(band, body).SetTitleBold(true);
    EXPECT_EQ(box->TitleFont().weight(), QFont::Bold);
    // Measured after the title was made bold, since the bar's height follows the bold font. With
    // cy = 16 the probe below lies at y = 1 + 20 / 2 = 11, and x = 150 keeps it clear of the
    // caption.
    const int cy = QFontMetrics(box->TitleFont()).height();
    const QImage image = Grab(*box);
    EXPECT_EQ(At(image, 150, 1 + (cy + 4) / 2), band);
    EXPECT_EQ(At(image, 110, 80), body);
    EXPECT_EQ(At(image, 1, 60), kOlive);
}
