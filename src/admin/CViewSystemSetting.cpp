/*
 * Builds a tab control over four settings pages and refreshes a page from its held settings when
 * its tab is chosen. The constructor makes the pages and decides by role which of them get tabs.
 * After that, tab changes arrive in OnTabSelChange, which matches captions against the same
 * constants the tabs were added with. A later showing bypasses that path and refreshes the scan
 * page directly.
 */
#include "admin/CViewSystemSetting.h"

#include "admin/CPageSysManageBillCheckSet.h"
#include "admin/CPageSysManageFeeType.h"
#include "admin/CPageSysManageFieldExportSet.h"
#include "admin/CPageSysManageScanSet.h"
#include "admin/WhitePage.h"
#include "foundation/UserInfo.h"

#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

const QString CViewSystemSetting::kScanTab = QStringLiteral("本地扫描设置");
const QString CViewSystemSetting::kExportTab = QStringLiteral("导出设置");
const QString CViewSystemSetting::kCheckTab = QStringLiteral("发票审核设置");
const QString CViewSystemSetting::kFeeTypeTab = QStringLiteral("发票费用类型设置");

CViewSystemSetting::CViewSystemSetting(CParvaneSysAgentDoc* document, QWidget* parent)
    : QWidget(parent)
{
    admin::PaintWhite(*this);
    m_tabSetting = new QTabWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(m_tabSetting);

    // Every page is made whatever the role; a page without a tab stays a hidden child.
    m_scanPage = new CPageSysManageScanSet(document, this);
    m_exportPage = new CPageSysManageFieldExportSet(this);
    m_checkPage = new CPageSysManageBillCheckSet(this);
    m_feeTypePage = new CPageSysManageFeeType(this);
    // The role is read only here: if it changes later, this view keeps the tabs it has.
    const QString& role = theCurrentUser.userRole;
    const bool everyTab = role == QStringLiteral("超级管理员权限") || role == QStringLiteral("财务权限");
    m_tabSetting->addTab(m_scanPage, kScanTab);
    if (everyTab) {
        m_tabSetting->addTab(m_exportPage, kExportTab);
        m_tabSetting->addTab(m_checkPage, kCheckTab);
        m_tabSetting->addTab(m_feeTypePage, kFeeTypeTab);
    } else {
        // No layout places these children, so unless hidden they would appear over the tab control
        // along with the view.
        for (QWidget* page : {static_cast<QWidget*>(m_exportPage), static_cast<QWidget*>(m_checkPage),
                              static_cast<QWidget*>(m_feeTypePage)})
            page->hide();
    }
    m_tabSetting->setCurrentIndex(0);
    // Connected last, because adding the first tab already emits currentChanged and would refresh
    // a page during construction.
    connect(m_tabSetting, &QTabWidget::currentChanged, this, &CViewSystemSetting::OnTabSelChange);
}

void CViewSystemSetting::pageShownAgain()
{
    {
        // Without the blocker, coming back from another tab would refresh the scan page twice.
        // With tab 0 already current no signal comes at all, hence the direct call below.
        const QSignalBlocker quiet(m_tabSetting);
        m_tabSetting->setCurrentIndex(0);
    }
    m_scanPage->ShowScanSettings();
}

void CViewSystemSetting::OnTabSelChange(int index)
{
    // The page is chosen by the tab's caption, not by its place.
    const QString caption = m_tabSetting->tabText(index);
    if (caption == kScanTab)
        m_scanPage->ShowScanSettings();
    else if (caption == kExportTab)
        m_exportPage->RefreshPage();
    else if (caption == kCheckTab)
        m_checkPage->ShowCheckSettings();
}
