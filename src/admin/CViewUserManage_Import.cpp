// The users page's workbook commands: import templates, company and staff imports, and the
// workbook of the rows an import could not take.
#include "admin/CViewUserManage.h"

#include "admin/CompanyWorkbookImport.h"
#include "admin/ConfiguredCompanies.h"
#include "admin/FailedRowsWorkbook.h"
#include "admin/ImportWorkbookLayout.h"
#include "admin/StaffWorkbookImport.h"
#include "foundation/AnswerFailureText.h"
#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "platform/Clock.h"
#include "platform/FilePicker.h"
#include "platform/MessageBox.h"
#include "shell/AccountDialogKit.h"
#include "webservice/CWebServiceClient.h"

using AccountDialogKit::CallService;

namespace {

// What the user picked in the open dialog; empty when he cancelled.
QString PickImportWorkbook()
{
    platform::OpenFileRequest request;
    request.filter = QStringLiteral("Excel Files (*.xlsx)");
    const QStringList files = platform::CurrentFilePicker().openFiles(request);
    return files.isEmpty() ? QString() : files.front();
}

// The rows of a workbook, or why the reader refused it (the reason names the file).
template <class Record>
struct RowsOrReadFailure
{
    std::optional<ImportRows<Record>> rows;
    QString error;
};

// A workbook the reader refused: the import ends here, and the user learns which file and why.
void ShowUnreadableWorkbook(const QString& error)
{
    platform::ShowMessage(QStringLiteral("导入文件读取失败: %1").arg(error), platform::MsgIconError);
}

// A request that failed as a whole: no row of it was taken.
void ShowRequestFailure(int code, const QString& message)
{
    platform::ShowMessage(AnswerFailureText(code, message), platform::MsgIconError);
}

}  // namespace

// ---- templates ----

void CViewUserManage::OnDownloadUserTemplate()
{
    DownloadTemplate(ImportTemplateDownload::Kind::Staff, QStringLiteral("员工录入模板"));
}

void CViewUserManage::OnDownloadCompanyTemplate()
{
    DownloadTemplate(ImportTemplateDownload::Kind::Companies, QStringLiteral("代账公司录入模板"));
}

void CViewUserManage::DownloadTemplate(ImportTemplateDownload::Kind kind, const QString& proposedName)
{
    const QString path = theCommonTool.SelectExcelFile(proposedName, QStringLiteral("xlsx"));
    if (path.isEmpty())
        return;
    if (!CallService<bool>(this, [kind, path] { return ImportTemplateDownload::Download(kind, path); }))
        platform::ShowMessage(QStringLiteral("网络异常！下载失败！"), platform::MsgIconWarning,
                              QStringLiteral("下载失败提示"));
}

// ---- imports ----

void CViewUserManage::OnImportUsers()
{
    const QString path = PickImportWorkbook();
    if (!path.isEmpty())
        ImportUsers(path);
}

void CViewUserManage::OnImportCompanies()
{
    const QString path = PickImportWorkbook();
    if (!path.isEmpty())
        ImportCompanies(path);
}

int CViewUserManage::ImportCompanies(const QString& path)
{
    RowsOrReadFailure<CompanyInfo> read = CallService<RowsOrReadFailure<CompanyInfo>>(this, [path] {
        RowsOrReadFailure<CompanyInfo> result;
        result.rows = CompanyWorkbookImport::Read(path, &result.error);
        return result;
    });
    if (!read.rows) {
        ShowUnreadableWorkbook(read.error);
        return -1;
    }
    std::optional<ImportRows<CompanyInfo>>& rows = read.rows;
    if (!rows->toSend.empty()) {
        struct Answer
        {
            int code = -1;
            QString message;
            std::vector<CompanyInfo> refused;
            std::vector<QString> reasons;
        };
        const Answer answer = CallService<Answer>(this, [uid = theCurrentUser.uid, companies = rows->toSend] {
            Answer result;
            result.code = theWebClient.AddOrg(uid, companies, &result.refused, &result.reasons, &result.message);
            return result;
        });
        for (size_t i = 0; i < answer.refused.size() && i < answer.reasons.size(); ++i)
            rows->fail(answer.refused[i], answer.reasons[i]);
        if (answer.code != 0)
            ShowRequestFailure(answer.code, answer.message);
        else
            // Staff imports and the user list look companies up in the configuration's list.
            ConfiguredCompanies::ReloadCompanyList(this);
    }
    const QString target = AskForFailedRowsPath(QStringLiteral("公司录入失败%1条,失败数据是否导出Excel?"),
                                                static_cast<int>(rows->failed.size()));
    if (!target.isEmpty())
        WriteFailedCompanies(rows->failed, rows->reasons, target, rows->failedCells, rows->failedSheetRows);
    RefreshLists();
    return 0;
}

int CViewUserManage::ImportUsers(const QString& path)
{
    RowsOrReadFailure<UserInfo> read =
        CallService<RowsOrReadFailure<UserInfo>>(this, [path, companies = theConfig.m_vecCompany] {
            RowsOrReadFailure<UserInfo> result;
            result.rows = StaffWorkbookImport::Read(path, companies, &result.error);
            return result;
        });
    if (!read.rows) {
        ShowUnreadableWorkbook(read.error);
        return -1;
    }
    std::optional<ImportRows<UserInfo>>& rows = read.rows;
    if (!rows->toSend.empty()) {
        struct Answer
        {
            int code = -1;
            QString message;
            AddUserResult result;
        };
        const Answer answer = CallService<Answer>(this, [users = rows->toSend] {
            Answer added;
            added.code = theWebClient.AddUser(users, &added.result, &added.message);
            return added;
        });
        if (answer.code == 0) {
            ConfiguredCompanies::RebuildDepartmentLists(this);
            LoadUsers();
        } else {
            ShowRequestFailure(answer.code, answer.message);
        }
        if (answer.result.errorSize > 0) {
            const size_t paired = std::min(answer.result.errorInfo.size(), answer.result.users.size());
            for (size_t i = 0; i < paired; ++i)
                rows->fail(answer.result.users[i], answer.result.errorInfo[i]);
        }
    }
    const QString target = AskForFailedRowsPath(QStringLiteral("员工录入失败%1条,失败数据是否导出Excel?"),
                                                static_cast<int>(rows->failed.size()));
    if (!target.isEmpty())
        WriteFailedUsers(rows->failed, rows->reasons, target, rows->failedCells, rows->failedSheetRows);
    return 0;
}

// ---- failed rows ----

QString CViewUserManage::AskForFailedRowsPath(const QString& question, int failedCount)
{
    if (failedCount == 0 || platform::ShowMessage(question.arg(failedCount), platform::MsgYesNo) != platform::AnswerYes)
        return QString();
    platform::SaveFileRequest request;
    request.proposedName = platform::Now().toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".xlsx");
    request.filter = QStringLiteral("Excel(*.xlsx)");
    request.suffixFromFilter = true;
    return platform::CurrentFilePicker().saveFile(request);
}

int CViewUserManage::WriteFailedCompanies(const std::vector<CompanyInfo>& companies,
                                          const std::vector<QString>& reasons, const QString& path,
                                          const std::vector<platform::CellsAsWritten>& cells,
                                          const std::vector<int>& sourceRows)
{
    std::vector<FailedRowsWorkbook::Row> rows;
    rows.reserve(companies.size());
    for (size_t i = 0; i < companies.size(); ++i) {
        const CompanyInfo& company = companies[i];
        rows.push_back({{company.orgName, company.dutyNo, company.address, company.mobile, company.openingBank,
                         company.accountNo, company.mome, i < reasons.size() ? reasons[i] : QString()},
                        i < cells.size() ? cells[i] : platform::CellsAsWritten(),
                        i < sourceRows.size() ? sourceRows[i] : -1});
    }
    return WriteFailedRows(path, ImportWorkbookLayout::CompanyDescription(),
                           ImportWorkbookLayout::CompanyTitles() << ImportWorkbookLayout::ReasonTitle(), rows);
}

int CViewUserManage::WriteFailedUsers(const std::vector<UserInfo>& users, const std::vector<QString>& reasons,
                                      const QString& path, const std::vector<platform::CellsAsWritten>& cells,
                                      const std::vector<int>& sourceRows)
{
    std::vector<FailedRowsWorkbook::Row> rows;
    rows.reserve(users.size());
    for (size_t i = 0; i < users.size(); ++i) {
        const UserInfo& user = users[i];
        rows.push_back({{user.orgName, user.department, user.name, user.mobile, user.email,
                         i < reasons.size() ? reasons[i] : QString()},
                        i < cells.size() ? cells[i] : platform::CellsAsWritten(),
                        i < sourceRows.size() ? sourceRows[i] : -1});
    }
    return WriteFailedRows(path, ImportWorkbookLayout::StaffDescription(),
                           ImportWorkbookLayout::StaffTitles() << ImportWorkbookLayout::ReasonTitle(), rows);
}

int CViewUserManage::WriteFailedRows(const QString& path, const QString& description, const QStringList& titles,
                                     const std::vector<FailedRowsWorkbook::Row>& rows)
{
    const auto written = CallService<std::pair<bool, QString>>(this, [&] {
        QString error;
        const bool ok = FailedRowsWorkbook::Write(path, description, titles, rows, &error);
        return std::make_pair(ok, error);
    });
    if (!written.first) {
        platform::ShowMessage(QStringLiteral("导出文件写入失败: %1").arg(written.second), platform::MsgIconError);
        return -1;
    }
    return 0;
}
