// The tabs of 系统设置 in the room the main window gives the page on the screen the test runs on:
// the suite's own, and (through ctest) a 1366 x 768 laptop screen and a 1600 x 1000 screen with
// the desktop at 100 %, 150 % and 200 %.

#include "PageOnScreen.h"
#include "SettingsFixture.h"

#include "admin/BlacklistBlock.h"
#include "admin/CPageSysManageBillCheckSet.h"
#include "admin/CPageSysManageFeeType.h"
#include "admin/CPageSysManageFieldExportSet.h"
#include "admin/CPageSysManageScanSet.h"
#include "admin/CViewSysMgrFeeTypeList.h"
#include "admin/CViewSysMgrFeeTypeTree.h"
#include "admin/CViewSystemSetting.h"
#include "uikit/CGdipButton.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/FontSetup.h"

#include <QFontInfo>
#include <QCheckBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <cmath>
#include <QTabWidget>

namespace {

class DesktopScaleSettings : public SettingsFixture
{
protected:
    // The caption's ink keeps clear of the button's border, as on the program's other push
    // buttons: a quarter of its height above and below, half of it left and right (at 200 % the
    // rule editor's buttons drew their words against the border).
    static void ExpectRoomAroundCaption(QPushButton& button)
    {
        const QImage shown = button.grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_GT(button.width(), 0);
        const double ratio = double(shown.width()) / button.width();
        QStyleOptionButton option;
        option.initFrom(&button);
        const int border = static_cast<int>(std::ceil(button.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &button) * ratio));
        QRect caption;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (QColor(shown.pixel(x, y)).lightness() < 96)
                    caption |= QRect(x, y, 1, 1);
        ASSERT_FALSE(caption.isEmpty());
        const int high = caption.height();
        SCOPED_TRACE("a caption " + std::to_string(caption.width()) + "x" + std::to_string(high) + " at " +
                     std::to_string(caption.x()) + "," + std::to_string(caption.y()) + " on a button " +
                     std::to_string(shown.width()) + "x" + std::to_string(shown.height()) + ", border " +
                     std::to_string(border));
        EXPECT_GE(caption.left() - border, high / 2);
        EXPECT_GE(shown.width() - 1 - caption.right() - border, high / 2);
        EXPECT_GE(caption.top() - border, high / 4);
        EXPECT_GE(shown.height() - 1 - caption.bottom() - border, high / 4);
    }

    void SetUp() override
    {
        SettingsFixture::SetUp();
        QString version;
        ASSERT_EQ(theWebClient.GetInvoiceField(QString(), theConfig.m_vecInvType, version), 0);
        ASSERT_EQ(theWebClient.GetTitle(QString(), theConfig.m_vecTitleField, version), 0);
        theCurrentUser.userRole = QStringLiteral("财务权限");
    }
    void TearDown() override
    {
        theConfig.m_vecInvType.clear();
        theConfig.m_vecTitleField.clear();
        SettingsFixture::TearDown();
    }
};

// The scanner, export and check tabs (with the two black lists) were laid out for a large
// screen: on a scaled laptop screen the check tab asked for more height than the page has, so
// its lower rows and 保存/重置 fell below the page's edge.
TEST_F(DesktopScaleSettings, TheScannerExportAndCheckTabsShowEveryControlWholeInsideThePage)
{
    admintest::PageHost host;
    CViewSystemSetting view(nullptr, host.window());
    host.Place(view);
    for (QWidget* page : {static_cast<QWidget*>(view.scanPage()), static_cast<QWidget*>(view.exportPage()),
                          static_cast<QWidget*>(view.checkPage())}) {
        view.tabs()->setCurrentWidget(page);
        QCoreApplication::processEvents();
        SCOPED_TRACE(view.tabs()->tabText(view.tabs()->currentIndex()).toStdString());
        admintest::ExpectEveryControlShowsWhole(view, host.Room(), 5);
    }
    // Each black list shows three names below its title, beside a sideways scroll bar.
    for (const BlacklistBlock* block : view.checkPage()->findChildren<BlacklistBlock*>()) {
        const CListCtrlCl& list = *block->list();
        SCOPED_TRACE(block->switchBox()->text().toStdString());
        // The view below the title and above the sideways scroll bar.
        EXPECT_GE(list.viewport()->height(), 3 * list.GetRowHeight()) << list.height();
    }
}

// The fee-type tab placed its picture buttons (新增/修改/删除 of the tree) and the rule editor's
// 添加/删除/应用 by fractions of its panes: on a scaled desktop, where a pane is few of the
// program's pixels, they shrank below their words. Each row keeps one size that holds its
// captions at the program's text size with room around them, inside its pane; the invoice types
// of a 发票类型 rule show their names whole.
TEST_F(DesktopScaleSettings, TheFeeTypeTabsButtonsKeepTheirWordsAlikeInsideTheirPanes)
{
    admintest::PageHost host;
    CViewSystemSetting view(nullptr, host.window());
    host.Place(view);
    view.tabs()->setCurrentWidget(view.feeTypePage());
    CViewSysMgrFeeTypeTree& tree = *view.feeTypePage()->tree();
    CViewSysMgrFeeTypeList& rules = *view.feeTypePage()->ruleEditor();
    const int textPixels = uikit::ProgramTextPixelSize();
    // 交通费 has a 发票类型 rule (a grid of check boxes), 住宿费 a rule of texts.
    for (const QString& feeType : {QStringLiteral("交通费"), QStringLiteral("住宿费")}) {
        SCOPED_TRACE(feeType.toStdString());
        ASSERT_TRUE(tree.SelectFeeType(feeType));
        QCoreApplication::processEvents();
        ASSERT_FALSE(rules.blocks().empty());
        admintest::ExpectEveryControlShowsWhole(view, host.Room(), 14);

        const std::vector<CGdipButton*> pictures{tree.addButton(), tree.modifyButton(), tree.deleteButton()};
        for (CGdipButton* button : pictures) {
            SCOPED_TRACE(button->Caption().toStdString());
            EXPECT_EQ(button->size(), pictures.front()->size());
            EXPECT_GE(button->width(), button->ReadableSize().width());
            EXPECT_GE(button->height(), button->ReadableSize().height());
            EXPECT_GE(QFontInfo(button->CaptionFont()).pixelSize(), textPixels) << button->width() << "x" << button->height();
            EXPECT_EQ(QFontInfo(button->CaptionFont()).pixelSize(), QFontInfo(pictures.front()->CaptionFont()).pixelSize());
        }
        for (QPushButton* button : {rules.addRuleButton(), rules.deleteRuleButton(), rules.applyButton()}) {
            SCOPED_TRACE(button->text().toStdString());
            EXPECT_EQ(button->size(), rules.addRuleButton()->size());
            ExpectRoomAroundCaption(*button);
        }
    }
}

}  // namespace
