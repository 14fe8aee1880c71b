#pragma once
// "用户管理", page 5: the agency's users (left) and client companies (right), each with a search
// by name, where users and companies are added, changed and deleted. What a signed-in user may do
// follows his role (UserManageRoles). The page also keeps the configuration's company and
// department lists in step after changes, because the user list and the user dialog look names
// up in them. Requests run off the GUI thread with the page disabled meanwhile.

#include "admin/FailedRowsWorkbook.h"
#include "admin/ImportTemplateDownload.h"
#include "foundation/CompanyInfo.h"
#include "foundation/UserInfo.h"
#include "shell/PageReadFailureNote.h"
#include "shell/WorkPage.h"

#include <QWidget>
#include <vector>

class CGdipButton;
class CListCtrlCl;
class CParvaneSysAgentDoc;
class CXPGroupBox;
class QLabel;
class QLineEdit;

class CViewUserManage : public QWidget, public WorkPage
{
    Q_OBJECT
public:
    // The page's picture buttons, by their historic ids.
    enum Control : int
    {
        ButtonAddUser = 1008,
        ButtonUserTemplate = 1009,
        ButtonSearchUsers = 1011,
        ButtonImportUsers = 1105,
        ButtonDeleteUser = 1106,
        ButtonModifyUser = 1107,
        ButtonAddCompany = 1511,
        ButtonModifyCompany = 1512,
        ButtonDeleteCompany = 1513,
        ButtonCompanyTemplate = 1697,
        ButtonImportCompanies = 1698,
        ButtonSearchCompanies = 1723,
    };

    CViewUserManage(CParvaneSysAgentDoc* document, QWidget* parent);
    ~CViewUserManage() override;

    // Once after construction: group boxes, the buttons the role allows, the lists and their rows.
    void OnInitialUpdate();

    // Rebuilds both lists and reads both from the service.
    void RefreshLists();
    void SetupLists();
    void LoadCompanies();
    void LoadUsers();
    void FitColumns();

    void OnAddUser();
    void OnModifyUser();
    void OnDeleteUser();
    void OnSearchUsers();
    void OnUserClick(int row);
    void OnUserDblClk(int row);
    void OnAddCompany();
    void OnModifyCompany();
    void OnDeleteCompany();
    void OnSearchCompanies();
    void OnCompanyDblClk(int row);

    // Workbook import (CViewUserManage_Import.cpp). The template buttons save the service's
    // import template to a chosen file; the import buttons read a chosen workbook.
    void OnDownloadUserTemplate();
    void OnDownloadCompanyTemplate();
    void OnImportUsers();
    void OnImportCompanies();
    // Read the workbook, send its good rows, offer the failed ones as a workbook. 0 when the
    // workbook was read, -1 when it cannot be: one box names the file and why, nothing is sent.
    int ImportUsers(const QString& path);
    int ImportCompanies(const QString& path);
    // Write the failed-rows workbook (.xlsx whatever the name), every cell as text but those in
    // cells (by row: the cells that go back as their user wrote them, a formula, a Boolean ...), each
    // reason naming the cells of its sheet row in sourceRows (by row; -1 or none for a row the
    // service refused) where the row now stands. 0 when written; -1 after telling the user why it
    // could not be.
    int WriteFailedUsers(const std::vector<UserInfo>& users, const std::vector<QString>& reasons, const QString& path,
                         const std::vector<platform::CellsAsWritten>& cells = {}, const std::vector<int>& sourceRows = {});
    int WriteFailedCompanies(const std::vector<CompanyInfo>& companies, const std::vector<QString>& reasons,
                             const QString& path, const std::vector<platform::CellsAsWritten>& cells = {},
                             const std::vector<int>& sourceRows = {});

    // WorkPage
    void pageShownAgain() override;
    void userDataChanged() override;

    const std::vector<UserInfo>& users() const { return m_users; }
    const std::vector<CompanyInfo>& companies() const { return m_companies; }
    CListCtrlCl* userList() const { return m_userList; }
    CListCtrlCl* companyList() const { return m_companyList; }
    CGdipButton* button(Control id) const;
    QLineEdit* userFilter() const { return m_userFilter; }
    QLineEdit* companyFilter() const { return m_companyFilter; }
    int rememberedUserRow() const { return m_rememberedUserRow; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayoutControls();
    static void FitListColumns(CListCtrlCl& list, int firstColumn);
    // A list read again: its rows replaced, or, where the read fails, kept with the failure said.
    void LoadUserList(const QString& nameFilter);
    void LoadCompanyList(const QString& nameFilter);
    // The status line says the list was not read and why; that the rows shown stay where some are.
    void TellReadFailure(const QString& what, const QString& why, bool somethingShown);
    // Takes the words of the list `what` off the status line once it was read; the other list's stay.
    void ForgetReadFailure(const QString& what);
    void EditSelectedUser();
    // Writes the user's row: a new row for -1, else that row.
    void FillUserRow(int row, const UserInfo& user, const QString& companyName);
    void FillCompanyRow(const CompanyInfo& company);
    CGdipButton* addButton(Control id, const QString& caption, unsigned picture);
    void DownloadTemplate(ImportTemplateDownload::Kind kind, const QString& proposedName);
    // Asks whether to write the failed rows (the question counting them), then where; empty when
    // there are none or the user declines.
    static QString AskForFailedRowsPath(const QString& question, int failedCount);
    int WriteFailedRows(const QString& path, const QString& description, const QStringList& titles,
                        const std::vector<FailedRowsWorkbook::Row>& rows);

    CParvaneSysAgentDoc* m_document = nullptr;
    int m_setId = 0;
    std::vector<UserInfo> m_users;
    std::vector<CompanyInfo> m_companies;
    int m_rememberedUserRow = -1;
    PageReadFailureNote m_readFailureNote;

    CXPGroupBox* m_userGroup = nullptr;
    CXPGroupBox* m_companyGroup = nullptr;
    std::vector<std::pair<Control, CGdipButton*>> m_buttons;
    QLabel* m_userFilterLabel = nullptr;
    QLineEdit* m_userFilter = nullptr;
    QLabel* m_companyFilterLabel = nullptr;
    QLineEdit* m_companyFilter = nullptr;
    CListCtrlCl* m_userList = nullptr;
    CListCtrlCl* m_companyList = nullptr;
};
