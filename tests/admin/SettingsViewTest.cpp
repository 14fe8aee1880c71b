// The settings view: tabs by role, what a tab choice refreshes, and a later showing of the page.
#include "SettingsFixture.h"

#include "admin/AdminPages.h"
#include "admin/CPageSysManageBillCheckSet.h"
#include "admin/CPageSysManageScanSet.h"
#include "admin/CViewSystemSetting.h"
#include "shell/PageRegistry.h"
#include "support/TextFit.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QTabWidget>

namespace {

// Reads the captions from left to right, so a comparison with the result checks the order of the
// tabs as well as which ones exist.
QStringList Captions(const QTabWidget& tabs)
{
    QStringList captions;
    for (int index = 0; index < tabs.count(); ++index)
        captions << tabs.tabText(index);
    return captions;
}

class SettingsView : public SettingsFixture
{
};

}  // namespace

TEST_F(SettingsView, TheRolesOfTheSettingsPageGetFourTabsEveryOtherRoleTheScannerTab)
{
    const QStringList everyTab{"本地扫描设置", "导出设置", "发票审核设置", "发票费用类型设置"};
    const std::pair<const char*, QStringList> cases[] = {
        {"超级管理员权限", everyTab},
        {"财务权限", everyTab},
        {"出纳权限", QStringList{"本地扫描设置"}},
        {"员工权限", QStringList{"本地扫描设置"}},
        {"财务权限 ", QStringList{"本地扫描设置"}},  // compared exactly
    };
    for (const auto& [role, captions] : cases) {
        SCOPED_TRACE(role);
        // The role is overwritten without a second sign-in. This has to come before the view is
        // built, since the tabs are compared right after construction.
        theCurrentUser.userRole = QString::fromUtf8(role);
        CViewSystemSetting view(nullptr);
        EXPECT_EQ(Captions(*view.tabs()), captions);
        EXPECT_EQ(view.tabs()->currentWidget(), view.scanPage());
        // Every page exists; the ones without a tab are never shown.
        ASSERT_NE(view.checkPage(), nullptr);
        ASSERT_NE(view.exportPage(), nullptr);
        ASSERT_NE(view.feeTypePage(), nullptr);
        if (captions.size() == 1) {
            // The view is not shown in this test, so isVisible would be false for any page;
            // isVisibleTo asks whether the page would appear together with the view.
            EXPECT_FALSE(view.checkPage()->isVisibleTo(&view));
        }
    }
}

TEST_F(SettingsView, ChoosingATabRefreshesItsPageAndALaterShowingReturnsToTheHeldScanSettings)
{
    theCurrentUser.userRole = QStringLiteral("财务权限");
    // The held setting behind the last checks: with 0 a refreshed scan page has directScan
    // checked, even after a click on twainScan.
    theConfig.m_ScanPara.ShowScanUI = 0;
    CViewSystemSetting view(nullptr);
    view.show();
    QCheckBox* repeatEntry = ButtonNamed<QCheckBox>(*view.checkPage(), QStringLiteral("重复录入检测"));
    ASSERT_NE(repeatEntry, nullptr);
    ASSERT_TRUE(repeatEntry->isChecked());

    // Choosing the check tab re-reads the switches; choosing it again changes nothing.
    view.tabs()->setCurrentIndex(2);
    // The click unticks the box without saving. Index 2 is already current, so QTabWidget emits no
    // currentChanged and the untick survives; going to tab 3 and back brings the tick back.
    repeatEntry->click();
    view.tabs()->setCurrentIndex(2);
    EXPECT_FALSE(repeatEntry->isChecked());
    view.tabs()->setCurrentIndex(3);
    view.tabs()->setCurrentIndex(2);
    EXPECT_TRUE(repeatEntry->isChecked());

    // Unsaved scanner choices are gone on the next showing, which opens the scanner tab quietly.
    view.tabs()->setCurrentIndex(0);
    view.scanPage()->twainScan()->click();
    view.tabs()->setCurrentIndex(2);
    repeatEntry->click();
    int changes = 0;
    // Connected after the test's own tab changes, so the counter sees only what pageShownAgain
    // causes: the move from tab 2 to tab 0 must not reach listeners of currentChanged.
    QObject::connect(view.tabs(), &QTabWidget::currentChanged, [&changes] { ++changes; });
    view.pageShownAgain();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(view.tabs()->currentWidget(), view.scanPage());
    EXPECT_TRUE(view.scanPage()->isVisible());
    EXPECT_TRUE(view.scanPage()->directScan()->isChecked());
    EXPECT_FALSE(repeatEntry->isChecked()) << "the check page keeps its state until its tab is chosen";
}

TEST_F(SettingsView, TheSwitcherBuildsTheViewFromTheRegistration)
{
    admin::RegisterAdminPages();
    const PageFactory factory = PageRegistry::Instance().factory(PageSystemSetting);
    ASSERT_TRUE(factory);
    QWidget frame;
    // The page belongs to both the pointer and its Qt parent. Declared after the frame, it is
    // destroyed first and leaves the frame's children, so it is not deleted twice.
    std::unique_ptr<QWidget> page(factory(PageContext{&frame, nullptr}));
    EXPECT_NE(qobject_cast<CViewSystemSetting*>(page.get()), nullptr);
    EXPECT_EQ(page->parentWidget(), &frame);
    page.reset();
    // The registry is shared by the whole process, so the entry would otherwise outlast this test.
    PageRegistry::Instance().remove(PageSystemSetting);
}

TEST_F(SettingsView, EveryTextOfEveryTabFitsItsControl)
{
    theCurrentUser.userRole = QStringLiteral("财务权限");
    CViewSystemSetting view(nullptr);
    view.resize(1600, 900);  // the room the main window gives a page
    view.show();
    for (int index = 0; index < view.tabs()->count(); ++index) {
        view.tabs()->setCurrentIndex(index);
        // Lets the layout of the tab just chosen settle before its texts are measured.
        QCoreApplication::processEvents();
        const QStringList cut = testsupport::CutTexts(&view);
        EXPECT_TRUE(cut.isEmpty()) << view.tabs()->tabText(index).toStdString() << ":\n"
                                   << cut.join(QLatin1Char('\n')).toStdString();
    }
}
