// The toolbar's words beside the lists' text, as a person measures them on the screen, on the
// screen the test runs on: the suite's own, and (through ctest) 1366 x 768, 1600 x 1000 and
// 2880 x 1800 screens with the desktop at 100 %, 150 % and 200 %. On the program's usual screen at
// 100 % (1600 x 1000) the page buttons' words stand about a sixth higher than the lists' text;
// on a 2880 x 1800 screen at 200 % they stood half as high again, the desktop's scale counted
// twice, and the user menu wrote at half the size of the name it drops from.

#include "MainFrameFixture.h"

#include "foundation/CCommonTool.h"
#include "shell/CMainFrame.h"
#include "shell/CParvaneSysAgentDoc.h"
#include "shell/CViewToolBar.h"
#include "shell/PageRegistry.h"
#include "support/DialogOnScreen.h"
#include "support/TextInk.h"
#include "support/Waits.h"
#include "uikit/ReportListSizing.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <iostream>
#include <vector>

namespace {

// The ink of the page buttons' words and of 用户名: over that of the same words in the lists'
// text, as the program's usual 1600 x 1000 screen shows them at 100 % (measured there).
constexpr double kUsualCaptionRatio = 14.0 / 12.0;
constexpr double kUsualUserLabelRatio = 15.0 / 12.0;

class DesktopScaleToolbarWords : public shelltest::MainFrameFixture
{
protected:
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        theCurrentUser.name = QStringLiteral("赵磊");
    }
    static QFont ListFont() { return uikit::ScaledListFont(theCommonTool.GetDpiScale()); }
};

TEST_F(DesktopScaleToolbarWords, TheToolbarsWordsAndTheUserMenuKeepTheirProportionToTheListsText)
{
    CMainFrame frame(services, std::make_unique<CParvaneSysAgentDoc>(services));
    frame.ShowOnWorkArea();
    frame.OnInitialUpdate();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    const QScreen& screen = *frame.screen();
    SCOPED_TRACE(testsupport::ScreenName(screen));
    CViewToolBar* bar = frame.toolbar();
    const qreal ratio = bar->devicePixelRatioF();

    // 系统设置 is not the page shown, so no mark runs under its words; they take the lowest third
    // of its picture, under the white glyph.
    QWidget* settings = bar->button(CViewToolBar::ButtonSettings);
    ASSERT_TRUE(settings && settings->isVisible());
    // Measured on the toolbar's own picture: the button alone grabs on the grey of a window.
    const QRect button = settings->geometry();
    const QRect words(button.left(), button.top() + button.height() * 13 / 20, button.width(), button.height() - button.height() * 13 / 20);
    const double captionInk = testsupport::DrawnInkHeight(*bar, testsupport::WhiteInk, words);
    const double listCaptionInk = testsupport::WrittenInkHeight(QStringLiteral("系统设置"), ListFont(), ratio);
    QLabel* userLabel = nullptr;
    QLabel* userName = nullptr;
    for (QLabel* label : bar->findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("用户名:"))
            userLabel = label;
        if (label->text() == theCurrentUser.name)
            userName = label;
    }
    ASSERT_TRUE(userLabel && userName);
    const double userLabelInk = testsupport::DrawnInkHeight(*bar, testsupport::WhiteInk, userLabel->geometry());
    const double listUserLabelInk = testsupport::WrittenInkHeight(userLabel->text(), ListFont(), ratio);
    ASSERT_GT(captionInk, 0.0);
    ASSERT_GT(userLabelInk, 0.0);
    const double captionRatio = captionInk / listCaptionInk;
    const double userLabelRatio = userLabelInk / listUserLabelInk;
    std::cout << testsupport::ScreenName(screen) << ": toolbar " << bar->height() << " of " << frame.height() << ", caption ink " << captionInk
              << " / list " << listCaptionInk << " = " << captionRatio << ", 用户名 ink " << userLabelInk << " / list "
              << listUserLabelInk << " = " << userLabelRatio << std::endl;
    // The proportions of the usual screen, within a tenth, on every scaled desktop; where a fifth
    // of the window holds no toolbar that large (a small screen at a large scale), the words are
    // smaller but never larger than there.
    // On a desktop at 100 % the page buttons' words are never smaller than the lists' text: on a
    // 1366 x 768 screen the toolbar's eighth wrote them a sixth smaller.
    if (screen.devicePixelRatio() == 1.0) {
        EXPECT_GE(captionInk, listCaptionInk - 0.5) << "caption ink " << captionInk << " beside the list's " << listCaptionInk;
    }
    if (screen.devicePixelRatio() > 1.0) {
        const bool heldToAFifth = bar->height() < 1000 / 8;
        EXPECT_LE(captionRatio, kUsualCaptionRatio * 1.1);
        EXPECT_LE(userLabelRatio, kUsualUserLabelRatio * 1.1);
        if (!heldToAFifth) {
            EXPECT_GE(captionRatio, kUsualCaptionRatio * 0.9);
            EXPECT_GE(userLabelRatio, kUsualUserLabelRatio * 0.9);
        }
    }

    // The menu under the name writes at least as large as the lists and as the name's words.
    QMenu* menu = bar->userMenu();
    QTest::mouseClick(userName, Qt::LeftButton, Qt::NoModifier, userName->rect().center());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return menu->isVisible(); }));
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 3);
    for (QAction* item : items) {
        SCOPED_TRACE(item->text().toStdString());
        const double itemInk = testsupport::DrawnInkHeight(*menu, testsupport::DarkInk, menu->actionGeometry(item));
        const double listInk = testsupport::WrittenInkHeight(item->text(), ListFont(), ratio);
        const double nameInk = testsupport::WrittenInkHeight(item->text(), userLabel->font(), ratio);
        std::cout << "  menu " << item->text().toStdString() << " ink " << itemInk << ", list " << listInk << ", as the name "
                  << nameInk << std::endl;
        EXPECT_GE(itemInk, listInk - 0.5);
        EXPECT_GE(itemInk, nameInk - 0.5);
        // Room round its words: the item is half a line higher than they are.
        EXPECT_GE(menu->actionGeometry(item).height(), itemInk * 1.25);
    }
    // One item's words stand clear of the next one's by more than half their height: at a sixth
    // of a line round them the items' words all but touched.
    const QImage shown = menu->grab().toImage();
    const qreal menuRatio = menu->devicePixelRatioF();
    std::vector<QRect> inks;
    for (QAction* item : items) {
        const QRect part = menu->actionGeometry(item);
        inks.push_back(testsupport::InkBox(shown, testsupport::DarkInk, int(part.left() * menuRatio), int((part.right() + 1) * menuRatio),
                                           int(part.top() * menuRatio), int((part.bottom() + 1) * menuRatio)));
    }
    for (size_t i = 1; i < inks.size(); ++i) {
        ASSERT_FALSE(inks[i - 1].isEmpty() || inks[i].isEmpty());
        EXPECT_GE(inks[i].top() - inks[i - 1].bottom() - 1, inks[i].height() * 0.6)
            << "between " << items[int(i) - 1]->text().toStdString() << " and " << items[int(i)]->text().toStdString();
    }
    menu->close();
}

}  // namespace
