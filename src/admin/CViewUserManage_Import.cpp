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
#include "shell/SessionEndHold.h"
#include "uikit/CDlgProgress.h"
#include "uikit/CListCtrlCl.h"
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

// The reason a row sent without a whole answer goes back with, by why no answer came.
QString UnknownRowReason(ImportInParts::End end)
{
    switch (end) {
    case ImportInParts::End::Stopped:
        return QStringLiteral("结果未知：此行已发送，导入已取消，没有等待答复，可能已经添加，请先在列表中查看，没有的再导入");
    case ImportInParts::End::ConnectionLost:
        return QStringLiteral("结果未知：此行已发送，与服务的连接中断，可能已经添加，请先在列表中查看，没有的再导入");
    default:
        return QStringLiteral("结果未知：此行已发送，服务没有按时答复，可能已经添加，请先在列表中查看，没有的再导入");
    }
}

// The reason a row not sent goes back with; connection is why no connection was made.
QString UnsentRowReason(ImportInParts::End end, const QString& connection)
{
    switch (end) {
    case ImportInParts::End::Stopped:
        return QStringLiteral("未发送：导入已取消，此行没有发送，请重新导入");
    case ImportInParts::End::NotConnected:
        return QStringLiteral("未发送：%1此行没有发送，请重新导入").arg(connection);
    default:
        return QStringLiteral("未发送：导入在此行之前中断，此行没有发送，请重新导入");
    }
}

// The sheet rows of the rows to send from first to last (not included).
std::vector<int> SheetRowsOf(const std::vector<int>& toSendSheetRows, std::size_t first, std::size_t last)
{
    return std::vector<int>(toSendSheetRows.begin() + std::ptrdiff_t(first), toSendSheetRows.begin() + std::ptrdiff_t(last));
}

// What the user reads of the rows sent that came back: a part the service refused as a whole,
// the rows whose outcome is unknown and why, the rows not sent and why; empty when every part was
// answered. `what` names the records ("公司").
QString OutcomeWords(const ImportInParts::End end, const std::vector<int>& refusedPart, const QString& refusal,
                     const std::vector<int>& unknown, const std::vector<int>& unsent, const QString& connection,
                     const QString& what)
{
    using ImportInParts::End;
    using ImportInParts::SheetRowsText;
    QString words;
    if (end == End::Stopped)
        words = QStringLiteral("导入已取消。");
    if (!refusedPart.empty()) {
        words += QStringLiteral("服务拒绝了工作表第%1行的%2条%3，没有添加：%4。")
                     .arg(SheetRowsText(refusedPart))
                     .arg(refusedPart.size())
                     .arg(what, refusal);
    }
    if (!unknown.empty()) {
        const QString why = end == End::Stopped          ? QStringLiteral("取消时没有等待答复")
                            : end == End::ConnectionLost ? QStringLiteral("与服务的连接中断")
                                                         : QStringLiteral("服务没有按时答复");
        words += QStringLiteral("%1工作表第%2行的%3条%4已发送，%5，无法确认是否已经添加，请在列表中查看。")
                     .arg(end == End::Stopped ? QString() : QStringLiteral("导入结果未知："), SheetRowsText(unknown))
                     .arg(unknown.size())
                     .arg(what, why);
    }
    if (!unsent.empty()) {
        words += (end == End::NotConnected ? connection : QString())
                 + QStringLiteral("工作表第%1行的%2条%3没有发送。").arg(SheetRowsText(unsent)).arg(unsent.size()).arg(what);
    }
    if (words.isEmpty())
        return words;
    return words + QStringLiteral("导出的失败数据中包含这些行，错误原因列注明了结果。");
}

// Takes what became of the sent rows into the import's failed rows, each row as it was read from
// the sheet, cell for cell, in the order it stands there: the rows the service refused with its
// reasons (the service's answer names a refused row, and the row sent goes back), the rows of a
// part it refused as a whole with that refusal, the rows sent without a whole answer, whose
// outcome is unknown, and the rows not sent, each with a reason saying so. Where any came back
// for other than a refusal of its own, the user reads which rows and why. `what` names the
// records ("公司").
template <class Record>
RowsGivenBack TakeOutcome(ImportRows<Record>& rows, ImportInParts::Outcome<Record>& outcome, const QString& what)
{
    using ImportInParts::End;
    std::vector<QString> reasons(rows.toSend.size());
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
        reasons[found->back()] = std::move(outcome.reasons[i]);
        found->pop_back();
    }
    const std::size_t refusedFrom = outcome.answered - outcome.refusedPartRows;
    const std::size_t sent = outcome.answered + outcome.unknown;
    const QString refusal = AnswerFailureText(outcome.refusedCode, outcome.refusedMessage);
    const QString connection = outcome.end == End::NotConnected ? refusal : QString();
    if (outcome.refusedPartRows > 0) {
        const QString partReason =
            QStringLiteral("服务拒绝了此行所在的一批%1条，没有添加：%2").arg(outcome.refusedPartRows).arg(refusal);
        for (std::size_t i = refusedFrom; i < outcome.answered; ++i) {
            if (reasons[i].isEmpty())
                reasons[i] = partReason;
        }
    }
    const QString unknownReason = UnknownRowReason(outcome.end);
    const QString unsentReason = UnsentRowReason(outcome.end, connection);
    for (std::size_t i = outcome.answered; i < rows.toSend.size(); ++i)
        reasons[i] = i < sent ? unknownReason : unsentReason;
    const std::vector<int> refusedPart = SheetRowsOf(rows.toSendSheetRows, refusedFrom, outcome.answered);
    const std::vector<int> unknownRows = SheetRowsOf(rows.toSendSheetRows, outcome.answered, sent);
    const std::vector<int> unsentRows = SheetRowsOf(rows.toSendSheetRows, sent, rows.toSend.size());
    for (std::size_t i = 0; i < rows.toSend.size(); ++i) {
        if (!reasons[i].isEmpty())
            rows.fail(std::move(rows.toSend[i]), std::move(reasons[i]), std::move(rows.toSendCells[i]), rows.toSendSheetRows[i]);
    }
    rows.sortFailedBySheetRow();
    const QString words = OutcomeWords(outcome.end, refusedPart, refusal, unknownRows, unsentRows, connection, what);
    if (!words.isEmpty())
        platform::ShowMessage(words, refusedPart.empty() ? platform::MsgIconWarning : platform::MsgIconError);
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

// An import that took every row of its workbook ends saying so; one that did not, with the offer
// of the rows it gives back.
void TellEveryRowTaken(std::size_t rows, const QString& what)
{
    platform::ShowMessage(QStringLiteral("导入完成：%1条%2已全部添加。").arg(rows).arg(what), platform::MsgIconInformation);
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
    // Until its failed rows are offered and written, the end of the session waits.
    const SessionEndHold unsavedRows;
    RowsGivenBack givenBack;
    int reloadCode = 0;
    if (!rows->toSend.empty()) {
        ImportInParts::Outcome<CompanyInfo> outcome = SendInParts<CompanyInfo>(
            this, QStringLiteral("正在导入公司:"), rows->toSend, [uid = theCurrentUser.uid](std::vector<CompanyInfo> part) {
                ImportInParts::PartAnswer<CompanyInfo> answer;
                answer.code = theWebClient.AddOrg(uid, std::move(part), &answer.refused, &answer.reasons, &answer.message);
                return answer;
            });
        // Staff imports and the user list look companies up in the configuration's list. The
        // import changed companies alone: those it added have no departments yet, and the others
        // keep theirs, so the reload asks for the company list only.
        if (outcome.taken > 0 || outcome.unknown > 0)
            reloadCode = ConfiguredCompanies::ReloadCompanyList(this, ConfiguredCompanies::NewCompanies::HaveNoDepartments);
        givenBack = TakeOutcome(*rows, outcome, QStringLiteral("公司"));
    }
    if (rows->failed.empty() && !rows->toSend.empty())
        TellEveryRowTaken(rows->toSend.size(), QStringLiteral("公司"));
    const QString target = AskForFailedRowsPath(FailedRowsQuestion(QStringLiteral("公司"), rows->failed.size(), givenBack),
                                                static_cast<int>(rows->failed.size()));
    if (!target.isEmpty())
        WriteFailedCompanies(rows->failed, rows->reasons, target, rows->failedCells, rows->failedSheetRows);
    // A service that did not answer the company list would hold the page for every list again:
    // the lists keep what they show, and say so.
    if (reloadCode == 0)
        RefreshLists();
    else
        TellReadFailure(QStringLiteral("公司列表"), AnswerFailureText(reloadCode, QString()), m_companyList->GetItemCount() > 0);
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
    const SessionEndHold unsavedRows;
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
        // The import changed the workbook's one company alone: its departments are read again
        // (one request), then the user list. A service that does not answer the first keeps the
        // page as it was, rather than holding it for the second.
        if (outcome.taken > 0 || outcome.unknown > 0) {
            const int code = ConfiguredCompanies::RefreshDepartmentsOf(this, rows->toSend.front().orgId);
            if (code == 0)
                LoadUsers();
            else
                TellReadFailure(QStringLiteral("员工列表"), AnswerFailureText(code, QString()), m_userList->GetItemCount() > 0);
        }
        givenBack = TakeOutcome(*rows, outcome, QStringLiteral("员工"));
    }
    if (rows->failed.empty() && !rows->toSend.empty())
        TellEveryRowTaken(rows->toSend.size(), QStringLiteral("员工"));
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
