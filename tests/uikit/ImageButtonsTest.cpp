// The status button and the option button, checked on their pixels.
#include "uikit/CImageButton.h"
#include "support/CaptionContrast.h"
#include "uikit/CImageButtonOneEx.h"
#include "uikit/StatusIcons.h"

#include <QApplication>
#include <QEnterEvent>
#include <QTest>
#include <QWidget>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// Compares each channel on its own and ignores alpha.
bool Near(const QColor& a, const QColor& b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Pixels of anti-aliased blue text: clearly more blue than red or green.
int CountBlueish(const QImage& image, const QRect& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c(image.pixel(x, y));
            // Text of colour (0, 0, 200) on white passes once it covers more than about 30 percent
            // of a pixel: at half cover the pixel is near (128, 128, 228), a difference of 100,
            // while at a quarter it is only 50.
            count += (c.blue() - c.red() > 60 && c.blue() - c.green() > 60) ? 1 : 0;
        }
    }
    return count;
}

// QRect's bottom and right are the last pixels inside, hence the inclusive loops. The area must
// lie within the image, since pixel() gives no usable value outside it.
int CountNear(const QImage& image, const QRect& area, const QColor& colour)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += Near(QColor(image.pixel(x, y)), colour) ? 1 : 0;
    return count;
}

TEST(StatusButton, StatusPicksIconAndCaptionColour)
{
    EXPECT_EQ(CImageButton::StatusColour(0), QColor(10, 200, 10));
    EXPECT_EQ(CImageButton::StatusColour(1), QColor(200, 10, 10));
    EXPECT_EQ(CImageButton::StatusColour(2), QColor(150, 150, 150));
    // A warning (套打发票检测) reads on the dialogs' grey: pale orange stood at 1.5 to one.
    const QColor grey = QApplication::palette().color(QPalette::Window);
    // This is the usual contrast ratio, lighter over darker with 0.05 added to both. The window
    // grey must be the lighter one: a warning colour paler than it would give less than 1 and
    // fail.
    const double warning = (testsupport::RelativeLuminance(grey) + 0.05) / (testsupport::RelativeLuminance(CImageButton::StatusColour(3)) + 0.05);
    EXPECT_GE(warning, 4.5) << CImageButton::StatusColour(3).name().toStdString() << " on " << grey.name().toStdString();

    QWidget panel;
    panel.resize(300, 60);
    // The panel owns the button through the Qt parent link, so nothing deletes it here.
    auto* button = new CImageButton(24, &panel);
    ASSERT_TRUE(button->Create(QStringLiteral("查验未通过"), QRect(0, 0, 260, 40), &panel, 53202, 2, 20, 5));
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    EXPECT_EQ(button->Id(), 53202);
    const QImage shown = button->grab().toImage();

    // Third icon (grey dots), vertically centred at the left.
    const QImage icon = uikit::LoadStatusIcon(2).scaled(24, 24, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    ASSERT_FALSE(icon.isNull());
    // A 24-pixel icon centred in a height of 40 starts at y 8, so the button's pixel (12, 20) is
    // the icon's pixel (12, 12).
    EXPECT_TRUE(Near(QColor(shown.pixel(12, 8 + 12)), QColor(icon.pixel(12, 12)), 8));
    // The caption after the icon and the offset is grey; no other status colour appears.
    const QRect caption(29, 0, 230, 40);
    // The caption area starts at x 29, the icon's 24 pixels plus the offset of 5, so that grey
    // pixels of the icon cannot pass for text.
    EXPECT_GT(CountNear(shown, caption, QColor(150, 150, 150)), 20);
    EXPECT_EQ(CountNear(shown, caption, QColor(200, 10, 10)), 0);
    EXPECT_EQ(CountNear(shown, QRect(0, 0, 29, 40), QColor(150, 150, 150)) > 0, true);
}

// Shows a 400 by 100 option button in a window before each test. The window is a member, so every
// test gets a new button without text lines.
class OptionButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(420, 120);
        option = new CImageButtonOneEx(&window);
        option->setGeometry(10, 10, 400, 100);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    QWidget window;
    // Owned by window through the Qt parent link and destroyed with it.
    CImageButtonOneEx* option = nullptr;
};

TEST_F(OptionButtonTest, LongLineWrapsAndShortLineDoesNot)
{
    const LineFont font{14, 400, QStringLiteral("宋体"), 0};
    option->AddTextLine(QStringLiteral("复制和替换"), QColor(0, 0, 200), font, QRect(0, 0, 400, 30));
    option->AddTextLine(QStringLiteral("不会更改文件。将此文件保留在目标文件夹中:不会更改文件。将此文件保留在目标文件夹中:"),
                        QColor(0, 0, 200), font, QRect(0, 30, 400, 60));
    EXPECT_FALSE(option->LineWraps(0));
    EXPECT_TRUE(option->LineWraps(1));
    // The wrapped line's text reaches a second row instead of being cut.
    const QImage shown = option->grab().toImage();
    // The line is split at its middle with a few rows left out between the halves. A line from y
    // 30 to 89 has its centre at 59, so the lower half covers 61 to 88 and the upper one 30 to 57.
    const QRect line = option->LineRect(1);
    const QRect lowerHalf(line.left(), line.center().y() + 2, line.width(), line.bottom() - line.center().y() - 2);
    const QRect upperHalf(line.left(), line.top(), line.width(), line.height() / 2 - 2);
    EXPECT_GT(CountBlueish(shown, lowerHalf), 10);
    EXPECT_GT(CountBlueish(shown, upperHalf), 10);
}

TEST_F(OptionButtonTest, LineWithoutColourIsBlack)
{
    // A default-constructed QColor is invalid, which stands for no colour given. The bold, larger
    // font leaves pixels that the text covers fully, as the narrow tolerance around black needs
    // them.
    option->AddTextLine(QStringLiteral("发票.pdf"), QColor(), LineFont{16, 700, QStringLiteral("宋体"), 0}, QRect(0, 20, 400, 60));
    const QImage shown = option->grab().toImage();
    EXPECT_GT(CountNear(shown, option->LineRect(0), QColor(0, 0, 0)), 10);
}

TEST_F(OptionButtonTest, HighlightFollowsTheMouse)
{
    // Looks at the three leftmost pixel columns near mid-height, where the frame is drawn while
    // the mouse is over the button.
    auto frameHas = [&](const QColor& colour) {
        const QImage shown = option->grab().toImage();
        return CountNear(shown, QRect(0, 40, 3, 20), colour) > 0;
    };
    EXPECT_FALSE(option->IsHovering());
    // The events are sent straight to the button, so the result does not depend on where the real
    // pointer is, and sendEvent returns only after they are handled.
    QEnterEvent enter(QPointF(50, 50), QPointF(60, 60), QPointF(60, 60));
    QApplication::sendEvent(option, &enter);
    EXPECT_TRUE(option->IsHovering());
    EXPECT_TRUE(frameHas(QColor(0, 0, 200)));
    // (200, 50) is the middle of the button, and as no line was added it shows the bare fill: pale
    // yellow under the mouse, white without it.
    EXPECT_TRUE(Near(QColor(option->grab().toImage().pixel(200, 50)), QColor(240, 240, 200)));

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(option, &leave);
    EXPECT_FALSE(option->IsHovering());
    EXPECT_TRUE(Near(QColor(option->grab().toImage().pixel(200, 50)), QColor(255, 255, 255)));
}

}  // namespace
