#pragma once
// "新增" / "修改": adds a user or changes one, and lets a super administrator bind the user to
// the client companies he works on ("公司权限"; a bound user is one of the company's 审核人).
// The dialog sends its own requests and closes with OK only once the user was saved; every check
// and refusal is shown in its red message line.

#include "foundation/CompanyInfo.h"
#include "foundation/UserInfo.h"

#include <QDialog>
#include <vector>

class CGdipButton;
class CListCtrlCl;
class QComboBox;
class QLabel;
class QLineEdit;

class CDlgUserManageUserAdd : public QDialog
{
    Q_OBJECT
public:
    // Add mode; the company name is the signed-in user's.
    explicit CDlgUserManageUserAdd(QWidget* parent = nullptr);

    // Modify mode for that user.
    void SetUser(const UserInfo& user);
    // Quota entries the dialog starts from (the page presets them when adding).
    void SetQuota(std::vector<KeyValueText> quota) { m_quota = std::move(quota); }
    const std::vector<KeyValueText>& quota() const { return m_quota; }
    // After OK in modify mode: the user as the service stored him, with the typed department.
    const UserInfo& savedUser() const { return m_savedUser; }
    // Whether the service added the user, however the dialog ended.
    bool userWasAdded() const { return m_userAdded; }

    // Fills the controls and the rights list; exec() runs it first.
    void OnInitDialog();
    int exec() override;

    // "确定": checks the fields, saves the user and applies the company rights.
    void OnConfirm();
    // "搜索": lists the companies whose name contains the filter.
    void OnSearchCompanies();
    void OnRightsClick(int row, int column);
    void OnRightsDblClk(int row, int column);
    void OnHeaderItemClick(int column);

    QString errorText() const;
    CListCtrlCl* rightsList() const { return m_rightsList; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetupRightsList();
    void LoadCompanyRights();
    void FillRightsList();
    void FitRightsColumns();
    void EnableControls();
    void UpdateHeaderCheck();
    void ComputeRightsChanges();
    bool ApplyCompanyRights();
    bool AddUser(const UserInfo& user);
    void UpdateUser(const UserInfo& user);
    bool IsBound(int orgId) const;

    bool m_addMode = true;
    bool m_initialised = false;
    bool m_userAdded = false;
    UserInfo m_editedUser;
    UserInfo m_savedUser;
    QString m_companyName;
    std::vector<KeyValueText> m_quota;
    std::vector<CompanyInfo> m_rightsCompanies;
    std::vector<int> m_boundIds;
    std::vector<int> m_bindIds;
    std::vector<int> m_unbindIds;
    int m_clickedRow = -1;
    int m_clickedColumn = -1;
    // The row whose box the list flipped itself during the current mouse press.
    int m_rowFlippedByList = -1;

    QLineEdit* m_companyEdit = nullptr;
    QLineEdit* m_departmentEdit = nullptr;
    QComboBox* m_roleList = nullptr;
    QLineEdit* m_nameEdit = nullptr;
    QLineEdit* m_mobileEdit = nullptr;
    QLineEdit* m_emailEdit = nullptr;
    QLineEdit* m_searchEdit = nullptr;
    CGdipButton* m_searchButton = nullptr;
    CListCtrlCl* m_rightsList = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_count = nullptr;
    CGdipButton* m_confirm = nullptr;
};
