// The picture button's faces by state, read back from the pixels of its parent.
#include "uikit/CGdipButton.h"
#include "uikit/ProgramResource.h"
#include "uikit/ButtonFaceWords.h"

#include "support/ButtonCaptionLook.h"
#include "support/CaptionContrast.h"
#include "support/Waits.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <array>
#include <iostream>
#include <cmath>

#include <gtest/gtest.h>

namespace {

const QColor kParentColour(10, 120, 30);
const QPoint kButtonPos(10, 10);
// A point inside the face's fill, clear of the caption and the rounded corners.
const QPoint kFacePoint(6, 24);

QRgb SourcePixel(unsigned id, QPoint at = kFacePoint)
{
    const QImage source = QImage(uikit::ResourceImagePath(id)).convertToFormat(QImage::Format_ARGB32);
    EXPECT_FALSE(source.isNull()) << "picture " << id << " is not in the program folder";
    return source.isNull() ? 0 : source.pixel(at);
}

QColor Scaled(QRgb p, double factor, double offset)
{
    auto c = [&](int v) { return std::clamp(static_cast<int>(std::lround(v * factor + offset * 255)), 0, 255); };
    return QColor(c(qRed(p)), c(qGreen(p)), c(qBlue(p)));
}

QColor Grey(QRgb p)
{
    const int v = static_cast<int>(std::lround(0.3 * qRed(p) + 0.59 * qGreen(p) + 0.11 * qBlue(p)));
    return QColor(v, v, v);
}

class GdipButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent.resize(200, 80);
        QPalette palette = parent.palette();
        palette.setColor(QPalette::Window, kParentColour);
        parent.setPalette(palette);
        parent.setAutoFillBackground(true);
        button = new CGdipButton(&parent);
        ASSERT_TRUE(button->LoadNormalImage(479, QStringLiteral("PNG")));
        button->setGeometry(QRect(kButtonPos, button->sizeHint()));
        parent.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    }

    QColor Shown(QPoint at = kFacePoint)
    {
        return QColor(parent.grab().toImage().pixel(kButtonPos + at));
    }

    void Hover(bool inside)
    {
        if (inside) {
            QEnterEvent enter(QPointF(5, 5), QPointF(15, 15), QPointF(15, 15));
            QApplication::sendEvent(button, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(button, &leave);
        }
    }

    QWidget parent;
    CGdipButton* button = nullptr;
};

void ExpectNear(const QColor& actual, const QColor& expected)
{
    EXPECT_LE(std::abs(actual.red() - expected.red()), 2) << actual.name().toStdString() << " vs " << expected.name().toStdString();
    EXPECT_LE(std::abs(actual.green() - expected.green()), 2) << actual.name().toStdString() << " vs " << expected.name().toStdString();
    EXPECT_LE(std::abs(actual.blue() - expected.blue()), 2) << actual.name().toStdString() << " vs " << expected.name().toStdString();
}

TEST_F(GdipButtonTest, FacesByState)
{
    const QRgb face = SourcePixel(479);
    ExpectNear(Shown(), QColor(face));
    // The transparent corner lets the parent through.
    ExpectNear(Shown(QPoint(0, 0)), kParentColour);

    Hover(true);
    ExpectNear(Shown(), Scaled(face, 1.05, 0.1));
    button->setDown(true);
    ExpectNear(Shown(), Scaled(face, 0.9, 0));
    button->setDown(false);
    Hover(false);
    ExpectNear(Shown(), QColor(face));

    button->SetEnabledLook(false);
    ExpectNear(Shown(), Grey(face));
    Hover(true);
    button->setDown(true);
    ExpectNear(Shown(), Grey(face));
}

TEST_F(GdipButtonTest, AlternateFaceAndItsRenderings)
{
    ASSERT_TRUE(button->LoadAlternateImage(498, QStringLiteral("PNG")));
    const QRgb alternate = SourcePixel(498);
    button->ShowAlternateImage(1);
    ExpectNear(Shown(), QColor(alternate));
    Hover(true);
    ExpectNear(Shown(), Scaled(alternate, 1.05, 0.05));
    button->setDown(true);
    ExpectNear(Shown(), Scaled(alternate, 0.9, 0));
    button->setDown(false);
    Hover(false);
    // A disabled window keeps drawing the face it is set to; the grey look greys the face shown.
    button->setEnabled(false);
    ExpectNear(Shown(), QColor(alternate));
    button->SetEnabledLook(false);
    ExpectNear(Shown(), Grey(alternate));
    button->ShowAlternateImage(0);
    ExpectNear(Shown(), Grey(SourcePixel(479)));
    button->ShowAlternateImage(1);
    button->SetEnabledLook(true);
    button->setEnabled(true);
    button->ShowAlternateImage(0);
    ExpectNear(Shown(), QColor(SourcePixel(479)));
}

TEST_F(GdipButtonTest, ToggleModeFlipsTheFaceAtEachClick)
{
    const QColor standard(SourcePixel(479));
    const QColor alternate(SourcePixel(498));

    // Without an alternate face toggle mode is refused.
    button->SetToggleMode(true);
    QTest::mouseClick(button, Qt::LeftButton);
    ExpectNear(Shown(), standard);

    ASSERT_TRUE(button->LoadAlternateImage(498, QStringLiteral("PNG")));
    button->SetToggleMode(true);
    QTest::mouseClick(button, Qt::LeftButton);
    ExpectNear(Shown(), alternate);
    QTest::mouseClick(button, Qt::LeftButton);
    ExpectNear(Shown(), standard);

    // The grey look ignores the toggle but the click still reaches the screen.
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    button->SetEnabledLook(false);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
    button->SetEnabledLook(true);
    ExpectNear(Shown(), standard);
}

TEST_F(GdipButtonTest, OnlyAStandardImageNeverShowsAnAlternateFace)
{
    button->ShowAlternateImage(1);
    ExpectNear(Shown(), QColor(SourcePixel(479)));
}

TEST_F(GdipButtonTest, DoubleClickGivesTwoPresses)
{
    // What a real double click delivers: press, release, double click, release.
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    const QPointF at(10, 10);
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, at.toPoint());
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, at.toPoint());
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, at, button->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                            Qt::NoModifier);
    QApplication::sendEvent(button, &doubleClick);
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, at.toPoint());
    EXPECT_EQ(clicks.count(), 2);
}

TEST_F(GdipButtonTest, WhitenessStandsTheButtonOnWhite)
{
    button->SetBkRasterOp(CGdipButton::BkRasterOp::Whiteness);
    button->update();
    ExpectNear(Shown(QPoint(0, 0)), QColor(Qt::white));
}

TEST_F(GdipButtonTest, ReloadedImageShowsAtNextRepaintAlsoInGrey)
{
    ASSERT_TRUE(button->LoadNormalImage(498, QStringLiteral("PNG")));
    const QRgb reloaded = SourcePixel(498);
    ExpectNear(Shown(), QColor(reloaded));
    button->SetEnabledLook(false);
    ExpectNear(Shown(), Grey(reloaded));
}

TEST_F(GdipButtonTest, MissingPictureFailsAndLeavesTheParentVisible)
{
    EXPECT_FALSE(button->LoadNormalImage(1, QStringLiteral("PNG")));
    ExpectNear(Shown(), kParentColour);
    EXPECT_FALSE(button->LoadNormalImage(479, QStringLiteral("GIF")));
}

}  // namespace

namespace {

// The white pixels of the button as the user sees it.
int WhitePixels(CGdipButton& button)
{
    // Inside the face, clear of its rounded edge.
    const QImage shot = button.grab().toImage();
    int white = 0;
    for (int y = 8; y < shot.height() - 8; ++y)
        for (int x = 8; x < shot.width() - 8; ++x)
            white += QColor(shot.pixel(x, y)).lightness() > 235;
    return white;
}

}  // namespace

TEST(GdipButtonCaption, OnlyAFaceWithoutWordsShowsTheButtonsText)
{
    // 477, 478, 479, 480, 483, 496, 497 and 498 are faces without words (清空, 取消, 关闭, 退 出,
    // 保存并审核, 确定, 激活, 注册 are written on them); the others carry their own words, which a text
    // written over them would garble.
    const struct {
        unsigned face;
        bool writesText;
    } cases[] = {{477, true}, {478, true}, {479, true}, {480, true}, {496, true}, {497, true}, {498, true}, {483, true}, {484, false}, {504, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face);
        CGdipButton button;
        ASSERT_TRUE(button.LoadNormalImage(c.face));
        button.resize(button.sizeHint());
        button.show();
        const int bare = WhitePixels(button);
        const QImage bareShown = button.grab().toImage();
        button.setText(QStringLiteral("取消"));
        if (!c.writesText) {
            EXPECT_EQ(button.grab().toImage(), bareShown);
            continue;
        }
        EXPECT_EQ(bare, 0) << "the face itself carries no words";
        EXPECT_GT(WhitePixels(button), 20);
        const QImage cancelShown = button.grab().toImage();
        button.setText(QStringLiteral("关闭"));
        EXPECT_GT(WhitePixels(button), 20);
        EXPECT_NE(button.grab().toImage(), cancelShown);
    }
}

// A shown, active window with the button of that face (its size, else its own) and a second
// button below it, which has the keyboard.
struct FocusWindow {
    QWidget window;
    CGdipButton* button = new CGdipButton(&window);
    CGdipButton* other = new CGdipButton(&window);
    bool ready = false;

    FocusWindow(unsigned face, QSize size)
    {
        if (!button->LoadNormalImage(face) || !other->LoadNormalImage(479))
            return;
        button->setGeometry(QRect(QPoint(10, 10), size.isValid() ? size : button->sizeHint()));
        other->setGeometry(QRect(QPoint(10, 80), other->sizeHint()));
        window.resize(300, 160);
        window.show();
        window.activateWindow();
        if (!testsupport::WaitUntil([&] { return window.isActiveWindow(); }))
            return;
        other->setFocus();
        ready = testsupport::WaitUntil([&] { return other->hasFocus(); });
    }
    // Gives the button the keyboard as a user does, with Tab from the other button.
    bool TabToButton()
    {
        QTest::keyClick(other, Qt::Key_Tab);
        return testsupport::WaitUntil([&] { return button->hasFocus(); });
    }
};

TEST(GdipButtonFocus, AButtonWithTheKeyboardDrawsAVisibleSign)
{
    // Faces light and dark: 通过, 驳回, 另存为 and a face that writes the button's text.
    for (const unsigned face : {450u, 451u, 522u, 478u}) {
        SCOPED_TRACE(face);
        FocusWindow shown(face, {});
        ASSERT_TRUE(shown.ready);
        CGdipButton* button = shown.button;
        CGdipButton* other = shown.other;
        button->setText(QStringLiteral("取消"));
        const QImage without = button->grab().toImage();
        ASSERT_TRUE(shown.TabToButton());
        const QImage with = button->grab().toImage();
        ASSERT_EQ(with.size(), without.size());

        // Pixels that stand out from the face run round it.
        int strong = 0;
        QRect spread;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                if (std::abs(qGray(with.pixel(x, y)) - qGray(without.pixel(x, y))) > 100) {
                    ++strong;
                    spread |= QRect(x, y, 1, 1);
                }
        EXPECT_GT(strong, (with.width() + with.height()) / 2) << "no sign of the focus, or too faint to see";
        EXPECT_GE(spread.width(), with.width() * 3 / 4);
        EXPECT_GE(spread.height(), with.height() * 3 / 4);
        other->setFocus();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !button->hasFocus(); }));
        EXPECT_EQ(button->grab().toImage(), without) << "the sign stays after the focus left";
    }
}

// A button the mouse gave the focus (a click, or the focus given back as the dialog it opened
// closed, as 打印 after the print choice) draws no frame over its face, as the style's own
// controls show their focus only once the keyboard moved it: 打印, 通过 and 扫描对比 showed a
// black inner frame after every click.
TEST(GdipButtonFocus, AButtonClickedOrGivenTheFocusBackDrawsNoFrame)
{
    for (const unsigned face : {425u, 450u, 478u}) {
        SCOPED_TRACE(face);
        FocusWindow shown(face, {});
        ASSERT_TRUE(shown.ready);
        CGdipButton* button = shown.button;
        button->setText(QStringLiteral("打印"));
        const QImage without = button->grab().toImage();
        // Pixels that stand out from the face without the focus (a hot face only lightens).
        const auto strong = [&without](const QImage& with) {
            int count = 0;
            for (int y = 0; y < std::min(with.height(), without.height()); ++y)
                for (int x = 0; x < std::min(with.width(), without.width()); ++x)
                    count += std::abs(qGray(with.pixel(x, y)) - qGray(without.pixel(x, y))) > 100;
            return count;
        };
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return button->hasFocus(); }));
        EXPECT_EQ(strong(button->grab().toImage()), 0) << "a frame drawn for a click";
        shown.other->setFocus();
        button->setFocus(Qt::ActiveWindowFocusReason);
        ASSERT_TRUE(button->hasFocus());
        EXPECT_EQ(strong(button->grab().toImage()), 0) << "a frame drawn for the focus given back";
    }
}

TEST(GdipButtonFocus, TheSignGoesRoundTheCaptionNeverThroughIt)
{
    // A low button, as a row kept readable on a scaled screen gives one, has words that fill most
    // of its height: the frame must keep off their ink.
    for (const unsigned face : {478u, 479u}) {
        for (const QSize size : {QSize(), QSize(56, 16), QSize(64, 18), QSize(44, 20)}) {
            SCOPED_TRACE(testing::Message() << "face " << face << ", " << size.width() << "x" << size.height());
            FocusWindow shown(face, size);
            ASSERT_TRUE(shown.ready);
            CGdipButton* button = shown.button;
            const QImage bare = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
            button->setText(QStringLiteral("新增"));
            const QImage without = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
            ASSERT_TRUE(shown.TabToButton());
            const QImage with = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
            ASSERT_EQ(with.size(), without.size());

            // The caption's ink: what the words add to the bare face.
            QRect ink;
            for (int y = 0; y < without.height(); ++y)
                for (int x = 0; x < without.width(); ++x)
                    if (std::abs(qGray(without.pixel(x, y)) - qGray(bare.pixel(x, y))) > 60) ink |= QRect(x, y, 1, 1);
            ASSERT_FALSE(ink.isEmpty()) << "no caption drawn";
            int sign = 0, onWords = 0;
            for (int y = 0; y < with.height(); ++y)
                for (int x = 0; x < with.width(); ++x)
                    if (std::abs(qGray(with.pixel(x, y)) - qGray(without.pixel(x, y))) > 100) {
                        ++sign;
                        if (ink.contains(x, y)) ++onWords;
                    }
            EXPECT_GT(sign, (with.width() + with.height()) / 2) << "no sign of the focus";
            EXPECT_EQ(onWords, 0) << "the focus frame crosses the caption's words (ink " << ink.x() << "," << ink.y() << " "
                                  << ink.width() << "x" << ink.height() << " of " << with.width() << "x" << with.height() << ")";
        }
    }
}

TEST(GdipButtonCaption, AFacesOwnWordsAreCrispAtEverySizeTheFaceIsShown)
{
    // 下载模板, 新增, 新建, 重新审核, 驳回, 通过 and 另存为, shown smaller than their pictures (as the
    // pages' rows and the review dialog show them; the wide faces at half their size), at their
    // pictures' size and larger: a good share of the words' pixels is the caption's full white,
    // not only the grey smear of scaled or unhinted letters.
    const struct {
        unsigned face;
        double smallest;
    } faces[] = {{504, 0.75}, {502, 0.75}, {427, 0.75}, {431, 0.75}, {451, 0.5}, {450, 0.5}, {522, 0.5}};
    for (const auto [face, smallest] : faces) {
        for (const double scale : {smallest, 0.75, 1.0, 1.4}) {
            SCOPED_TRACE(testing::Message() << "face " << face << " at " << scale);
            QWidget window;
            auto* button = new CGdipButton(&window);
            ASSERT_TRUE(button->LoadNormalImage(face));
            button->setFocusPolicy(Qt::NoFocus);
            button->setGeometry(QRect(QPoint(4, 4), (QSizeF(button->sizeHint()) * scale).toSize()));
            window.resize(button->geometry().bottomRight().x() + 8, button->geometry().bottom() + 8);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            const auto look = testsupport::MeasureButtonCaption(*button);
            EXPECT_GE(look.captionHeight, std::max(6, int(button->height() * 0.22))) << look;
            EXPECT_GE(look.captionSolidInk, 30) << look;
        }
    }
}

TEST(GdipButtonCaption, AFacesWordsKeepClearOfItsGlyphAndItsEdges)
{
    // 通过, 驳回, 浏览审核 and 扫描审核 carry a glyph left of their words. At the small sizes the
    // pages give them (down to the least that holds the caption at the program's text size) the
    // words filled the face edge to edge and touched the glyph. The words' pixels are what the
    // button shows over its face drawn alone at that size.
    for (const unsigned face : {450u, 451u, 535u, 536u}) {
        const auto words = WordsOfButtonFace(face);
        ASSERT_TRUE(words && words->glyphEnd > 0) << face;
        const QImage picture = QImage(uikit::ResourceImagePath(face)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(picture.isNull()) << face;
        QWidget probe;
        auto* sizing = new CGdipButton(&probe);
        ASSERT_TRUE(sizing->LoadNormalImage(face));
        std::vector<QSize> sizes{sizing->ReadableSize()};
        for (const double scale : {0.4, 0.5, 0.75, 1.0})
            sizes.push_back((QSizeF(picture.size()) * scale).toSize().expandedTo(sizing->ReadableSize()));
        for (const QSize size : sizes) {
            SCOPED_TRACE(testing::Message() << "face " << face << " at " << size.width() << "x" << size.height());
            QWidget window;
            auto* button = new CGdipButton(&window);
            ASSERT_TRUE(button->LoadNormalImage(face));
            button->setFocusPolicy(Qt::NoFocus);
            button->setGeometry(QRect(QPoint(0, 0), size));
            window.resize(size);
            window.move(300, 300);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            const QPixmap grabbed = button->grab();
            const qreal ratio = grabbed.devicePixelRatio();
            const QImage shown = grabbed.toImage().convertToFormat(QImage::Format_ARGB32);
            const QImage alone = picture.scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            QRect ink;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x) {
                    if (qAlpha(alone.pixel(x, y)) < 255)
                        continue;
                    // The words' white over the face, not the face lit by the pointer.
                    const int lighter = QColor(shown.pixel(x, y)).lightness() - QColor(alone.pixel(x, y)).lightness();
                    if (lighter > 60 && QColor(shown.pixel(x, y)).lightness() > 200)
                        ink |= QRect(x, y, 1, 1);
                }
            ASSERT_FALSE(ink.isEmpty()) << "no words";
            const int width = shown.width();
            const int glyphEnd = words->glyphEnd * width / picture.width();
            const int least = qRound(3 * ratio);
            EXPECT_GE(ink.left() - glyphEnd - 1, std::max(least, width / 25))
                << "the words start " << ink.left() << ", the glyph ends " << glyphEnd << " of " << width;
            EXPECT_GE(width - 1 - ink.right(), std::max(least, width / 20))
                << "the words end " << ink.right() << " of " << width;
        }
    }
}

TEST(GdipButtonScale, AFaceIsDrawnForTheScreensDevicePixels)
{
    // Run with the desktop scaled to 200 % (QT_SCALE_FACTOR=2, see tests/CMakeLists.txt).
    if (qApp->devicePixelRatio() < 2)
        GTEST_SKIP() << "the screen is not scaled";
    // 通过 with its tick, 另存为 and a shared face with the button's text: the grabbed pixels
    // fill the button's device pixels, and the face's edges, glyph and words have detail within
    // every 2 x 2 square of them, not the blocks of a picture drawn for half as many pixels and
    // stretched.
    for (const unsigned face : {450u, 522u, 479u}) {
        SCOPED_TRACE(face);
        QWidget window;
        auto* button = new CGdipButton(&window);
        ASSERT_TRUE(button->LoadNormalImage(face));
        button->setText(QStringLiteral("确定"));
        button->setFocusPolicy(Qt::NoFocus);
        button->setGeometry(QRect(QPoint(4, 4), button->sizeHint() / 2));
        window.resize(button->width() + 8, button->height() + 8);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QPixmap grabbed = button->grab();
        ASSERT_EQ(grabbed.devicePixelRatio(), qApp->devicePixelRatio());
        const QImage shown = grabbed.toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), button->size() * 2);
        int detailed = 0;
        for (int y = 0; y + 1 < shown.height(); y += 2)
            for (int x = 0; x + 1 < shown.width(); x += 2) {
                const QRgb corner = shown.pixel(x, y);
                detailed += shown.pixel(x + 1, y) != corner || shown.pixel(x, y + 1) != corner || shown.pixel(x + 1, y + 1) != corner;
            }
        EXPECT_GT(detailed, button->width() + button->height()) << "the face is a stretched picture";
        // The face's colour reaches the middle of every edge.
        const QRgb middle = shown.pixel(shown.width() / 2, shown.height() - 4);
        EXPECT_EQ(shown.pixel(2, shown.height() / 2), middle);
        EXPECT_EQ(shown.pixel(shown.width() - 3, shown.height() / 2), middle);
    }
}

TEST(GdipButtonCaption, WordsBesideAGlyphKeepClearOfIt)
{
    // 浏览审核/扫描审核 (an eye, a scan frame) and 通过/驳回/反审 (a tick, a cross, a turn) carry a
    // glyph left of their words. Wherever a page shows them (their picture's size, lower and
    // narrower as the review strip gives them on a small or scaled screen, the least readable
    // size) the words start right of the glyph's last white column.
    for (const unsigned face : {535u, 536u, 450u, 451u, 520u}) {
        for (const QSize size : {QSize(), QSize(100, 44), QSize(120, 48), QSize(90, 40), QSize(110, 40), QSize(-1, -1)}) {
            QWidget window;
            QPalette palette = window.palette();
            palette.setColor(QPalette::Window, kParentColour);
            window.setPalette(palette);
            window.setAutoFillBackground(true);
            auto* button = new CGdipButton(&window);
            ASSERT_TRUE(button->LoadNormalImage(face));
            button->setFocusPolicy(Qt::NoFocus);
            const QSize shownSize = size == QSize() ? button->sizeHint() : size == QSize(-1, -1) ? button->ReadableSize() : size;
            SCOPED_TRACE(testing::Message() << "face " << face << " at " << shownSize.width() << "x" << shownSize.height());
            button->setGeometry(QRect(QPoint(0, 0), shownSize));
            window.resize(shownSize + QSize(4, 4));
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            const QImage shown = button->grab().toImage().convertToFormat(QImage::Format_RGB32);

            // The bare face as the button lays it over its parent, without words.
            const QImage source = QImage(uikit::ResourceImagePath(face)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
            ASSERT_FALSE(source.isNull());
            QImage bare(shown.size(), QImage::Format_RGB32);
            bare.fill(kParentColour);
            {
                QPainter painter(&bare);
                painter.drawImage(0, 0, source.scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            }
            int glyphEnd = -1;
            for (int y = 0; y < bare.height(); ++y)
                for (int x = 0; x < bare.width() / 2; ++x)
                    if (QColor(bare.pixel(x, y)).lightness() > 225) glyphEnd = std::max(glyphEnd, x);
            ASSERT_GT(glyphEnd, 0) << "no glyph on the face";
            QRect words;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    if (QColor(shown.pixel(x, y)).lightness() > 200 && std::abs(qGray(shown.pixel(x, y)) - qGray(bare.pixel(x, y))) > 60)
                        words |= QRect(x, y, 1, 1);
            ASSERT_FALSE(words.isEmpty()) << "no words written";
            EXPECT_GT(words.left(), glyphEnd + 1) << "the words run into the glyph (words from x " << words.left() << ", glyph to x "
                                              << glyphEnd << ")";
            EXPECT_LT(words.right(), shown.width() - 1) << "the words run off the face";
        }
    }
}

namespace {

// The caption's contrast on its face: the grey-level distance between the face's most common grey
// and the ink farthest from it, in the right part of the face where the words stand clear of a
// glyph on the left.
int CaptionContrast(CGdipButton& button)
{
    const QImage shot = button.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect box(int(shot.width() * 0.45), int(shot.height() * 0.3), int(shot.width() * 0.4), int(shot.height() * 0.45));
    std::array<int, 256> counts{};
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            ++counts[qGray(shot.pixel(x, y))];
    const int face = int(std::max_element(counts.begin(), counts.end()) - counts.begin());
    int farthest = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            farthest = std::max(farthest, std::abs(qGray(shot.pixel(x, y)) - face));
    return farthest;
}

}  // namespace

// A greyed 驳回 or 通过 reads as a button that does not work, yet its words still read: at the
// program's usual size (100 %) they stood a shade off the grey face, and 驳回 seemed missing.
TEST(GdipButtonCaption, AGreyedButtonsWordsStillReadOnItsFace)
{
    for (unsigned face : {450u, 451u, 479u}) {
        SCOPED_TRACE(face);
        QWidget window;
        auto* button = new CGdipButton(&window);
        ASSERT_TRUE(button->LoadNormalImage(face));
        if (face == 479)
            button->setText(QStringLiteral("关闭"));
        button->setGeometry(QRect(QPoint(10, 10), button->sizeHint()));
        window.resize(200, 100);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const int working = CaptionContrast(*button);
        button->setEnabled(false);
        button->SetEnabledLook(false);
        const int greyed = CaptionContrast(*button);
        std::cout << face << ": working " << working << ", greyed " << greyed << std::endl;
        EXPECT_GE(greyed, 75) << "greyed words " << greyed << " grey levels off their face";
        EXPECT_LT(greyed, working - 20) << "greyed words stand out as much as working ones";
    }
}

// Every greyed button of the program writes its words at least 3:1 off its grey face, as a person
// reads text, and less far than the words of the same button at work, so it still reads as
// greyed: the greyed 驳回 stood about 2.7:1 off its face and seemed missing at 100 %.
TEST(GdipButtonCaption, EveryGreyedButtonsWordsStandAtLeastThreeToOneOffItsFace)
{
    const unsigned withWords[] = {504, 505, 488, 489, 492, 501, 502, 503, 430, 434, 425, 433, 432, 431, 426,
                                  404, 424, 422, 423, 421, 416, 403, 545, 427, 428, 429, 413, 414, 415, 417,
                                  450, 451, 520, 535, 536, 541, 537, 539, 555, 522, 484, 485, 486};
    const unsigned shared[] = {477, 478, 479, 480, 483, 496, 497, 498};
    std::vector<unsigned> faces(std::begin(withWords), std::end(withWords));
    faces.insert(faces.end(), std::begin(shared), std::end(shared));
    for (unsigned face : faces) {
        SCOPED_TRACE(face);
        QWidget window;
        auto* button = new CGdipButton(&window);
        ASSERT_TRUE(button->LoadNormalImage(face));
        button->setText(QStringLiteral("确定"));
        button->setGeometry(QRect(QPoint(10, 10), button->sizeHint()));
        window.resize(button->width() + 20, button->height() + 20);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The lower half of the words, right of a glyph and clear of the rounded edges: a glossy
        // face's light band above stands less far off any words, a working button's white too.
        const QRect words(int(button->width() * 0.45), int(button->height() * 0.5), int(button->width() * 0.4),
                          int(button->height() * 0.25));
        // White words: a working button's.
        const auto whitePixels = [&] {
            const QImage shown = button->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(words);
            int white = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    white += qGray(shown.pixel(x, y)) >= 252;
            return white;
        };
        const int workingWhite = whitePixels();
        button->setEnabled(false);
        button->SetEnabledLook(false);
        const QImage greyedFace = button->grab().toImage();
        const double greyed = testsupport::InkContrast(greyedFace, words);
        std::cout << face << ": greyed words " << greyed << ":1 off the face" << std::endl;
        EXPECT_GE(greyed, 3.0);
        // Greyed: the face shows no colour, and its words are not a working button's white.
        const QColor middle = greyedFace.pixelColor(greyedFace.width() / 2, greyedFace.height() / 5);
        EXPECT_LT(std::max({middle.red(), middle.green(), middle.blue()}) - std::min({middle.red(), middle.green(), middle.blue()}), 6)
            << middle.name().toStdString();
        EXPECT_LT(whitePixels(), std::max(1, workingWhite / 4)) << "of " << workingWhite << " white";
    }
}
