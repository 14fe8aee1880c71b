#pragma once
// The work page "系统设置": a tab control whose tabs show the settings pages. The roles
// "超级管理员权限" and "财务权限" get the four tabs, every other role only "本地扫描设置"; all four
// pages exist whatever the role. Choosing a tab refreshes its page from the held settings
// (the fee-type page keeps what it showed). The view owns no settings of its own.

#include "shell/WorkPage.h"

#include <QWidget>

class CPageSysManageBillCheckSet;
class CPageSysManageFeeType;
class CPageSysManageFieldExportSet;
class CPageSysManageScanSet;
class CParvaneSysAgentDoc;
class QTabWidget;

class CViewSystemSetting : public QWidget, public WorkPage
{
    Q_OBJECT
public:
    CViewSystemSetting(CParvaneSysAgentDoc* document, QWidget* parent = nullptr);

    static const QString kScanTab;
    static const QString kExportTab;
    static const QString kCheckTab;
    static const QString kFeeTypeTab;

    // A later showing: back to the scanner tab with the held scan settings.
    void pageShownAgain() override;

    QTabWidget* tabs() const { return m_tabSetting; }
    CPageSysManageScanSet* scanPage() const { return m_scanPage; }
    CPageSysManageFieldExportSet* exportPage() const { return m_exportPage; }
    CPageSysManageBillCheckSet* checkPage() const { return m_checkPage; }
    CPageSysManageFeeType* feeTypePage() const { return m_feeTypePage; }

private:
    void OnTabSelChange(int index);

    QTabWidget* m_tabSetting = nullptr;
    CPageSysManageScanSet* m_scanPage = nullptr;
    CPageSysManageFieldExportSet* m_exportPage = nullptr;
    CPageSysManageBillCheckSet* m_checkPage = nullptr;
    CPageSysManageFeeType* m_feeTypePage = nullptr;
};
