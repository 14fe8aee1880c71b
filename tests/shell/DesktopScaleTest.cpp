// The sign-in window and the main window's toolbar on the screen the test runs on: the suite's
// own, and (through ctest) a 1366 x 768 laptop screen and a 1600 x 1000 screen with the desktop
// at 100 %, 150 % and 200 %. Both are sized as fractions of the screen, which Qt gives the program
// in its own pixels: on a scaled desktop that screen is smaller, and the fractions alone left their
// words at their unscaled size while every other word of the program grew.

#include "FakeShellServices.h"
#include "MainFrameFixture.h"
#include "ShellTestHelpers.h"

#include "foundation/CCommonTool.h"
#include "shell/CCDlgLoginRegistrOrg.h"
#include "shell/CDlgLoginUser.h"
#include "shell/CMainFrame.h"
#include "shell/CParvaneSysAgentDoc.h"
#include "shell/CParvaneSysAgentView.h"
#include "shell/CViewToolBar.h"
#include "shell/PageRegistry.h"
#include "shell/SignInWord.h"
#include "support/DialogOnScreen.h"
#include "support/TextFit.h"
#include "support/TextInk.h"
#include "uikit/CGdipButton.h"
#include "uikit/FontSetup.h"
#include "uikit/ReportListSizing.h"
#include "uikit/TextScale.h"

#include <QCheckBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Whether the screen is one of the program's usual screens at 100 %, where the fractions decide
// every size as before.
bool UnscaledWideScreen(const QScreen& screen)
{
    return screen.devicePixelRatio() == 1.0 && screen.geometry().width() >= 1366;
}

TEST(DesktopScale, TheSignInWindowsWordsGrowWithTheDesktopAndItKeepsToTheWorkArea)
{
    FakeShellServices services;
    CDlgLoginUser dialog(services);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QScreen& screen = *dialog.screen();
    SCOPED_TRACE(testsupport::ScreenName(screen));
    const QRect workArea = screen.availableGeometry();
    EXPECT_TRUE(workArea.contains(dialog.geometry())) << dialog.width() << "x" << dialog.height();
    const int textPixels = uikit::ProgramTextPixelSize();
    const int shown = QFontInfo(dialog.accountEdit()->font()).pixelSize();
    if (UnscaledWideScreen(screen)) {
        // Half the screen, or as wide as makes its small words as large as the program's text.
        const int smallWordsWidth = static_cast<int>(std::ceil(textPixels * 450 / (12 * 0.64)));
        EXPECT_EQ(dialog.width(), std::max(screen.geometry().width() / 2, smallWordsWidth));
        EXPECT_EQ(dialog.height(), int(0.64 * dialog.width()));
    }
    // The links and the remember boxes' words stood at 10 pixels on a 1366 x 768 screen at 100 %:
    // as large as the program's text wherever the work area holds such a dialog.
    if (dialog.width() < workArea.width() - 18 && dialog.height() < workArea.height() - 42) {
        for (const SignInWord* word : dialog.findChildren<SignInWord*>())
            EXPECT_GE(word->fittedFont().pixelSize(), textPixels) << word->text().toStdString();
    }
    // As large as the program's text, unless the work area (less a window frame's room) holds no
    // dialog that large: then as large as it holds.
    const bool filling = dialog.height() >= workArea.height() - 42 || dialog.width() >= workArea.width() - 18;
    if (filling) {
        EXPECT_GE(shown, textPixels * 4 / 5);
    } else {
        EXPECT_GE(shown, textPixels);
    }
    // On a scaled desktop its words keep to the lists' text the proportion the usual 1600 x 1000
    // screen shows at 100 % (half its width, the words 14 / 700 of that: 16 pixels beside 14),
    // smaller only where the work area holds no window that large. At 150 % the window kept its
    // unscaled size on the screen while every other word grew; grown by the desktop's scale
    // besides, its words stood twice the lists' on a large screen at 200 %.
    if (uikit::TextScaleOn(screen) > 1.0) {
        const double listPixels = uikit::ScaledListFont(theCommonTool.GetDpiScale()).pixelSize();
        const double usualShare = 16.0 / 14.0;
        EXPECT_LE(shown / listPixels, usualShare * 1.1) << shown << " pixel words beside " << listPixels << " pixel list text";
        if (!filling) {
            EXPECT_GE(shown / listPixels, usualShare * 0.9) << shown << " pixel words beside " << listPixels << " pixel list text";
        }
    }
    const QStringList cut = testsupport::CutTexts(&dialog);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
    for (const SignInWord* word : dialog.findChildren<SignInWord*>())
        EXPECT_LE(QFontMetrics(word->fittedFont()).horizontalAdvance(word->text()), word->width()) << word->text().toStdString();
}

// The remember boxes beside their words: the style's box kept 13 of the program's pixels while the
// dialog's words grew with it, so at 200 % it stood half as high as the words it ticks.
TEST(DesktopScale, TheSignInWindowsCheckBoxesAreAsLargeAsTheWordsBesideThem)
{
    FakeShellServices services;
    CDlgLoginUser dialog(services);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    SCOPED_TRACE(testsupport::ScreenName(*dialog.screen()));
    for (QCheckBox* box : {dialog.rememberAccountBox(), dialog.rememberPasswordBox()}) {
        // The words are the dialog's own label right of the box.
        const SignInWord* words = nullptr;
        for (const SignInWord* word : dialog.findChildren<SignInWord*>())
            if (word->geometry().left() >= box->geometry().right() && std::abs(word->geometry().center().y() - box->geometry().center().y()) < box->height()
                && (!words || word->geometry().left() < words->geometry().left()))
                words = word;
        ASSERT_NE(words, nullptr);
        SCOPED_TRACE(words->text().toStdString());
        const double wordsInk = testsupport::DrawnInkHeight(dialog, [](QRgb pixel) { return qGray(pixel) < 160; }, words->geometry());
        // The box's frame: the pixels clearly darker than the panel it stands on.
        const double boxInk = testsupport::DrawnInkHeight(*box, [](QRgb pixel) { return qGray(pixel) < 190; });
        ASSERT_GT(wordsInk, 0.0);
        EXPECT_GE(boxInk, wordsInk * 0.8) << "a box " << boxInk << " pixels high beside words " << wordsInk << " high";
        // Nor much larger, unless they are smaller than the style's own box (a small dialog).
        const int styleBox = box->style()->pixelMetric(QStyle::PM_IndicatorHeight);
        EXPECT_LE(boxInk, std::max(wordsInk * 1.6, styleBox + 1.0)) << "a box " << boxInk << " pixels high beside words " << wordsInk << " high";
        EXPECT_LE(box->geometry().right(), words->geometry().left());
    }
}

TEST(DesktopScale, TheCompanyRegistrationDialogFitsTheScreen)
{
    CCDlgLoginRegistrOrg dialog;
    testsupport::ExpectDialogFitsTheScreen(dialog);
}

class DesktopScaleFrame : public shelltest::MainFrameFixture
{
};

TEST_F(DesktopScaleFrame, TheToolbarsWordsGrowWithTheDesktopAndEveryButtonShowsWhole)
{
    CMainFrame frame(services, std::make_unique<CParvaneSysAgentDoc>(services));
    frame.ShowOnWorkArea();
    frame.OnInitialUpdate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    const QScreen& screen = *frame.screen();
    SCOPED_TRACE(testsupport::ScreenName(screen));
    const QRect workArea = screen.availableGeometry();
    EXPECT_EQ(frame.geometry(), workArea);
    CViewToolBar* bar = frame.toolbar();
    if (UnscaledWideScreen(screen)) {
        EXPECT_EQ(bar->height(), std::max(int(frame.height() / 8.0), CParvaneSysAgentView::ListTextToolbarHeight()));
    }
    EXPECT_EQ(frame.pageRect().top(), bar->height());

    const int textPixels = uikit::ProgramTextPixelSize();
    for (const QLabel* label : bar->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_GE(QFontInfo(label->font()).pixelSize(), textPixels);
        const QFontMetrics metrics(label->font());
        EXPECT_LE(metrics.horizontalAdvance(label->text()), label->width());
        EXPECT_LE(metrics.height(), label->height());
    }
    const QStringList cut = testsupport::CutTexts(bar);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();

    // Every button on the toolbar, none over another or over the user's name (the logo, a
    // picture that does nothing, touches the page buttons' top row by the fractions).
    std::vector<QRect> taken;
    for (const QAbstractButton* button : bar->findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || button == bar->button(CViewToolBar::ButtonLogo))
            continue;
        SCOPED_TRACE(button->accessibleName().toStdString());
        EXPECT_TRUE(bar->rect().contains(button->geometry()));
        for (const QRect& other : taken)
            EXPECT_FALSE(other.intersects(button->geometry()));
        taken.push_back(button->geometry());
    }
    for (const QLabel* label : bar->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text() == bar->titleText())
            continue;
        for (const QRect& button : taken)
            EXPECT_FALSE(button.intersects(label->geometry())) << label->text().toStdString();
    }
}

// On a scaled desktop Qt gives the program a smaller window in its own pixels: an eighth of it
// kept the toolbar, its pictures and its words at their unscaled size on the screen while every
// other word grew. It keeps the height the usual 1600 x 1000 screen gives it at 100 % (beside
// lists that keep their pixels too), held to a fifth of the window; grown by the desktop's scale
// besides, it wrote its words half as large again as the lists' on a large screen.
TEST_F(DesktopScaleFrame, TheToolbarGrowsWithTheDesktopUpToAFifthOfTheWindow)
{
    CMainFrame frame(services, std::make_unique<CParvaneSysAgentDoc>(services));
    frame.ShowOnWorkArea();
    frame.OnInitialUpdate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    const QScreen& screen = *frame.screen();
    SCOPED_TRACE(testsupport::ScreenName(screen));
    CViewToolBar* bar = frame.toolbar();
    const double scale = uikit::TextScaleOn(screen);
    const int grown = scale > 1.0 ? std::min(1000 / 8, frame.height() / 5) : frame.height() / 8;
    EXPECT_GE(bar->height(), grown) << "a toolbar " << bar->height() << " high in a window " << frame.height() << " high at "
                                    << scale << " times the text";
    const int least = std::max(CParvaneSysAgentView::MinimumToolbarHeight(),
                               scale > 1.0 ? 0 : CParvaneSysAgentView::ListTextToolbarHeight());
    EXPECT_LE(bar->height(), std::max(std::max(grown, frame.height() / 8), least));
    EXPECT_LE(bar->height(), std::max(frame.height() / 5, least));
    // What a person sees grows with it: the page buttons' pictures and the title's words.
    const QAbstractButton* page = bar->button(CViewToolBar::ButtonMyReimburse);
    ASSERT_TRUE(page && page->isVisible());
    EXPECT_GE(page->height(), int((grown - 2) / 4.5 * 3.0));
    for (const QLabel* label : bar->findChildren<QLabel*>()) {
        if (label->isVisible() && label->text() == bar->titleText()) {
            EXPECT_GE(QFontInfo(label->font()).pixelSize(), grown / 7);
        }
    }
    EXPECT_EQ(frame.pageRect().top(), bar->height());
}

// The rows of the widget's picture, at the screen's pixel ratio, that hold any ink: a pixel
// whose grey stands well apart from the face's, so the light rows of a thin stroke count too.
int InkRows(QWidget& widget)
{
    const QImage shown = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int face = qGray(widget.palette().color(widget.backgroundRole()).rgb());
    int rows = 0;
    for (int y = 0; y < shown.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < shown.width() && !ink; ++x)
            ink = std::abs(qGray(shown.pixel(x, y)) - face) > 40;
        rows += ink ? 1 : 0;
    }
    return rows;
}

// The status line writes paths and file names: the program's 宋体 draws "_" below the line box it
// declares, and a pane only that high cut it off, so "模板_20261217" read as "模板 20261217". Every
// glyph is drawn whole at every scale: the pane shows as many rows of ink as the same words in a
// label of the same font and colours with room to spare.
TEST_F(DesktopScaleFrame, TheStatusLineDrawsTheTailsAndUnderscoresOfItsWordsWhole)
{
    CMainFrame frame(services, std::make_unique<CParvaneSysAgentDoc>(services));
    frame.ShowOnWorkArea();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    SCOPED_TRACE(testsupport::ScreenName(*frame.screen()));
    auto* pane = frame.statusBar()->findChild<QLabel*>(QStringLiteral("statusPane"));
    ASSERT_NE(pane, nullptr);
    QLabel roomy(&frame);
    roomy.setFont(pane->font());
    roomy.setPalette(pane->palette());
    roomy.setAutoFillBackground(true);
    roomy.setGeometry(0, 0, frame.width(), 4 * QFontMetrics(pane->font()).height());
    for (const QString& text : {QStringLiteral("_"), QStringLiteral("gjpqy"),
                                QStringLiteral("共导出 3 条数据！ 保存位置：/home/会计/导出模板_20261217.xlsx")}) {
        SCOPED_TRACE(text.toStdString());
        frame.SetStatusText(text);
        roomy.setText(text);
        QCoreApplication::processEvents();
        const int whole = InkRows(roomy);
        ASSERT_GT(whole, 0);
        EXPECT_EQ(InkRows(*pane), whole);
    }
    // The pane itself lies whole in the window, below the pages.
    const QRect paneInFrame(pane->mapTo(&frame, QPoint(0, 0)), pane->size());
    EXPECT_TRUE(frame.rect().contains(paneInFrame));
    EXPECT_GE(paneInFrame.top(), frame.pageRect().bottom());
}

}  // namespace
