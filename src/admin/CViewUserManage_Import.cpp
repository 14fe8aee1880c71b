// The users page's workbook commands: import templates, company and staff imports, and the
// workbook of the rows an import could not take.
#include "admin/CViewUserManage.h"

#include "admin/CompanyWorkbookImport.h"
#include "admin/ConfiguredCompanies.h"
#include "admin/FailedRowsWorkbook.h"
#include "admin/ImportInParts.h"
#include "admin/ImportWorkbookLayout.h"
#include "admin/StaffWorkbookImport.h"
#include "foundation/AnswerFailureText.h"
#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "platform/Clock.h"
#include "platform/FilePicker.h"
#include "platform/MessageBox.h"
#include "shell/AccountDialogKit.h"
#include "uikit/CDlgProgress.h"
#include "uikit/ProgressJobRunner.h"
#include "uikit/StoppableBusyRun.h"
#include "webservice/CWebServiceClient.h"
#include "webservice/CurlExchange.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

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

// Reads the workbook on a worker while a busy box with its 取消 stands in front of the page:
// the user's 取消 or the window's close ends the read at once (an .xls's reader process killed),
// and nothing is imported. Nothing when stopped; a read that failed otherwise gives its reason.
template <class Record>
std::optional<RowsOrReadFailure<Record>> ReadWorkbookStoppably(QWidget* page, const QString& path,
                                                               const std::function<RowsOrReadFailure<Record>(std::stop_token)>& read)
{
    StoppableBusyOutcome<RowsOrReadFailure<Record>> outcome = RunStoppableBusy<RowsOrReadFailure<Record>>(
        page, QStringLiteral("正在读取导入文件:"), QFileInfo(path).fileName(), read);
    if (outcome.stopped)
        return std::nullopt;
    if (!outcome.result) {
        RowsOrReadFailure<Record> failed;
        failed.error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), outcome.failure);
        return failed;
    }
    return std::move(outcome.result);
}

// Sends the rows in parts (ImportInParts) on a worker while a progress dialog, which the user may
// cancel, shows how many were sent; the exchange under way ends with a cancel.
template <class Record>
ImportInParts::Outcome<Record> SendInParts(QWidget* page, const QString& title, const std::vector<Record>& rows,
                                           const std::function<ImportInParts::PartAnswer<Record>(std::vector<Record>)>& send)
{
    CDlgProgress dialog(page);
    ProgressJobRunner runner(dialog);
    ImportInParts::Outcome<Record> outcome;
    runner.Run([&](std::stop_token stop, CDlgProgress& progress) {
        const webservice::TransferStopScope lent(stop);
        progress.ShowProgress(true);
        progress.SetTitleText(title);
        outcome = ImportInParts::Send<Record>(rows, send, stop, [&progress](std::size_t sent, std::size_t total) {
            progress.SetRange(0, int(total));
            progress.SetPos(int(sent));
            progress.SetDetailText(QStringLiteral("已发送 %1/%2 条").arg(sent).arg(total));
        });
        return JobOutcome::Completed;
    });
    return outcome;
}

// What tells a row the service refused among those sent with it, as its answer repeats the row.
QString SentRowKey(const CompanyInfo& company)
{
    return company.dutyNo + u'\n' + company.orgName;
}

QString SentRowKey(const UserInfo& user)
{
    return user.mobile + u'\n' + user.name;
}

// What an import gives back beside the rows it refused: the rows sent without an answer, whose
// outcome is unknown, and the rows not sent.
struct RowsGivenBack
{
    std::size_t unknown = 0;
    std::size_t unsent = 0;
};

// Takes what became of the sent rows into the import's failed rows, each row in the order it
// stands in the sheet and with its cells as written: the rows the service refused with its
// reasons; the rows sent without an answer, whose outcome is unknown, and the rows not sent, each
// with a reason saying so. Where the service did not answer, or no connection was made, the user
// learns which rows were sent and that whether they were added is not known, and which were not
// sent and why. `what` names the records ("公司").
template <class Record>
RowsGivenBack TakeOutcome(ImportRows<Record>& rows, ImportInParts::Outcome<Record>& outcome, const QString& what)
{
    // The service's answer repeats each row it refused: found among the rows it answered, the row
    // goes back in its place in the sheet with its cells as written.
    QHash<QString, std::vector<std::size_t>> answeredByKey;
    if (!outcome.refused.empty()) {
        for (std::size_t i = outcome.answered; i-- > 0;)
            answeredByKey[SentRowKey(rows.toSend[i])].push_back(i);
    }
    for (std::size_t i = 0; i < outcome.refused.size(); ++i) {
        const auto found = answeredByKey.find(SentRowKey(outcome.refused[i]));
        if (found == answeredByKey.end() || found->empty()) {
            rows.fail(std::move(outcome.refused[i]), std::move(outcome.reasons[i]));
            continue;
        }
        const std::size_t row = found->back();
        found->pop_back();
        rows.fail(std::move(outcome.refused[i]), std::move(outcome.reasons[i]), std::move(rows.toSendCells[row]),
                  rows.toSendSheetRows[row]);
    }
    const std::size_t sent = outcome.answered + outcome.unknown;
    const std::vector<int> unknownRows(rows.toSendSheetRows.begin() + std::ptrdiff_t(outcome.answered),
                                       rows.toSendSheetRows.begin() + std::ptrdiff_t(sent));
    const std::vector<int> unsentRows(rows.toSendSheetRows.begin() + std::ptrdiff_t(sent), rows.toSendSheetRows.end());
    // Without a connection nothing went out: the rows not sent say why.
    const bool noConnection = ImportInParts::NothingSent(outcome.refusedCode);
    const QString connection = noConnection ? AnswerFailureText(outcome.refusedCode, outcome.refusedMessage) : QString();
    // Rows of a part refused as a whole (among the answered ones) are not given back: the
    // service's message says why.
    for (std::size_t i = outcome.answered; i < rows.toSend.size(); ++i) {
        const QString reason =
            i < sent ? QStringLiteral("结果未知：此行已发送，服务没有按时答复，可能已经添加，请先在列表中查看，没有的再导入")
            : noConnection ? QStringLiteral("未发送：%1此行没有发送，请重新导入").arg(connection)
                           : QStringLiteral("未发送：导入在此行之前中断，此行没有发送，请重新导入");
        rows.fail(std::move(rows.toSend[i]), reason, std::move(rows.toSendCells[i]), rows.toSendSheetRows[i]);
    }
    rows.sortFailedBySheetRow();
    if (unknownRows.empty() && unsentRows.empty())
        return {};
    QString message;
    if (!unknownRows.empty()) {
        message = QStringLiteral("导入结果未知：工作表第%1行的%2条%3已发送，服务没有按时答复，无法确认是否已经添加，请在列表中查看。")
                      .arg(ImportInParts::SheetRowsText(unknownRows))
                      .arg(unknownRows.size())
                      .arg(what);
    }
    if (!unsentRows.empty()) {
        message += connection + QStringLiteral("工作表第%1行的%2条%3没有发送。")
                                    .arg(ImportInParts::SheetRowsText(unsentRows))
                                    .arg(unsentRows.size())
                                    .arg(what);
    }
    message += QStringLiteral("导出的失败数据中包含这些行，错误原因列注明了结果。");
    platform::ShowMessage(message, platform::MsgIconWarning);
    return {unknownRows.size(), unsentRows.size()};
}

// The offer of the failed rows, counting the rows refused apart from those of unknown outcome and
// those not sent: "公司录入失败1条、结果未知2条,失败数据是否导出Excel?".
QString FailedRowsQuestion(const QString& what, std::size_t failed, const RowsGivenBack& givenBack)
{
    QStringList counts;
    const std::size_t refused = failed - givenBack.unknown - givenBack.unsent;
    if (refused > 0)
        counts << QStringLiteral("录入失败%1条").arg(refused);
    if (givenBack.unknown > 0)
        counts << QStringLiteral("结果未知%1条").arg(givenBack.unknown);
    if (givenBack.unsent > 0)
        counts << QStringLiteral("未发送%1条").arg(givenBack.unsent);
    return what + counts.join(u'、') + QStringLiteral(",失败数据是否导出Excel?");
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
    std::optional<RowsOrReadFailure<CompanyInfo>> read = ReadWorkbookStoppably<CompanyInfo>(this, path, [path](std::stop_token stop) {
        RowsOrReadFailure<CompanyInfo> result;
        result.rows = CompanyWorkbookImport::Read(path, &result.error, std::move(stop));
        return result;
    });
    if (!read)
        return -1;
    if (!read->rows) {
        ShowUnreadableWorkbook(read->error);
        return -1;
    }
    std::optional<ImportRows<CompanyInfo>>& rows = read->rows;
    RowsGivenBack givenBack;
    if (!rows->toSend.empty()) {
        ImportInParts::Outcome<CompanyInfo> outcome = SendInParts<CompanyInfo>(
            this, QStringLiteral("正在导入公司:"), rows->toSend, [uid = theCurrentUser.uid](std::vector<CompanyInfo> part) {
                ImportInParts::PartAnswer<CompanyInfo> answer;
                answer.code = theWebClient.AddOrg(uid, std::move(part), &answer.refused, &answer.reasons, &answer.message);
                return answer;
            });
        if (outcome.refusedCode != 0 && !ImportInParts::NothingSent(outcome.refusedCode))
            ShowRequestFailure(outcome.refusedCode, outcome.refusedMessage);
        // Staff imports and the user list look companies up in the configuration's list.
        if (outcome.taken > 0 || outcome.unknown > 0)
            ConfiguredCompanies::ReloadCompanyList(this);
        givenBack = TakeOutcome(*rows, outcome, QStringLiteral("公司"));
    }
    const QString target = AskForFailedRowsPath(FailedRowsQuestion(QStringLiteral("公司"), rows->failed.size(), givenBack),
                                                static_cast<int>(rows->failed.size()));
    if (!target.isEmpty())
        WriteFailedCompanies(rows->failed, rows->reasons, target, rows->failedCells, rows->failedSheetRows);
    RefreshLists();
    return 0;
}

int CViewUserManage::ImportUsers(const QString& path)
{
    std::optional<RowsOrReadFailure<UserInfo>> read =
        ReadWorkbookStoppably<UserInfo>(this, path, [path, companies = theConfig.m_vecCompany](std::stop_token stop) {
            RowsOrReadFailure<UserInfo> result;
            result.rows = StaffWorkbookImport::Read(path, companies, &result.error, std::move(stop));
            return result;
        });
    if (!read)
        return -1;
    if (!read->rows) {
        ShowUnreadableWorkbook(read->error);
        return -1;
    }
    std::optional<ImportRows<UserInfo>>& rows = read->rows;
    RowsGivenBack givenBack;
    if (!rows->toSend.empty()) {
        ImportInParts::Outcome<UserInfo> outcome = SendInParts<UserInfo>(
            this, QStringLiteral("正在导入员工:"), rows->toSend, [](std::vector<UserInfo> part) {
                ImportInParts::PartAnswer<UserInfo> answer;
                AddUserResult result;
                answer.code = theWebClient.AddUser(std::move(part), &result, &answer.message);
                if (result.errorSize > 0) {
                    const std::size_t paired = std::min(result.errorInfo.size(), result.users.size());
                    answer.refused.assign(result.users.begin(), result.users.begin() + std::ptrdiff_t(paired));
                    answer.reasons.assign(result.errorInfo.begin(), result.errorInfo.begin() + std::ptrdiff_t(paired));
                }
                return answer;
            });
        if (outcome.taken > 0 || outcome.unknown > 0) {
            ConfiguredCompanies::RebuildDepartmentLists(this);
            LoadUsers();
        }
        if (outcome.refusedCode != 0 && !ImportInParts::NothingSent(outcome.refusedCode))
            ShowRequestFailure(outcome.refusedCode, outcome.refusedMessage);
        givenBack = TakeOutcome(*rows, outcome, QStringLiteral("员工"));
    }
    const QString target = AskForFailedRowsPath(FailedRowsQuestion(QStringLiteral("员工"), rows->failed.size(), givenBack),
                                                static_cast<int>(rows->failed.size()));
    if (!target.isEmpty())
        WriteFailedUsers(rows->failed, rows->reasons, target, rows->failedCells, rows->failedSheetRows);
    return 0;
}

// ---- failed rows ----

QString CViewUserManage::AskForFailedRowsPath(const QString& question, int failedCount)
{
    if (failedCount == 0 || platform::ShowMessage(question, platform::MsgYesNo) != platform::AnswerYes)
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
