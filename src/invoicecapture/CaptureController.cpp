#include "invoicecapture/CaptureController.h"

#include "foundation/AnswerFailureText.h"
#include "foundation/WorkerFailure.h"

#include "foundation/UserInfo.h"
#include "invoicecapture/BarCodeEdit.h"
#include "invoicecapture/BarCodeText.h"
#include "invoicecapture/CDlgBillInputManualInput.h"
#include "invoicecapture/CDlgBillInput_ExcelInput.h"
#include "invoicecapture/ExportFailedRows.h"
#include "platform/Clock.h"
#include "platform/FilePicker.h"
#include "platform/FreedMemory.h"
#include "platform/MessageBox.h"
#include "platform/QueuedCall.h"
#include "uikit/AcceleratorKeyFilter.h"
#include "uikit/CDlgProgress.h"
#include "webservice/CWebServiceClient.h"
#include "webservice/CurlExchange.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <system_error>

namespace {

constexpr int kPollAfterUploadMs = 2000;

// What an Excel batch's box says of its rows.
QString ExcelRowsSentText(std::size_t done, std::size_t rows)
{
    return QStringLiteral("已发送 %1/%2 条").arg(done).arg(rows);
}

// Sends the Excel rows one by one for verification; a refused row goes into the outcome with the
// service's reason. Once a row brought no answer (the service stopped answering, or the user's
// stop ended the wait), the rows after it come back at once, not sent: a silent service would
// make each wait its whole bound in turn. A stop is heard before every row and ends the row
// under way at once (its transfer stops with the worker).
void SendExcelRows(const std::vector<InvoiceRowInfo>& rows, const CaptureController::UploadTarget& target, std::stop_token stop,
                   const CaptureController::RowsDoneReport& rowsDone, CaptureController::UploadOutcome& outcome)
{
    const auto told = [&rowsDone](std::size_t done) {
        if (rowsDone)
            rowsDone(done);
    };
    const auto giveBack = [&outcome](const InvoiceRowInfo& row, QString reason) {
        outcome.failedRows.push_back(row);
        outcome.failedRows.back().errorInfo = std::move(reason);
    };
    std::size_t next = 0;
    bool cancelled = false;
    for (; next < rows.size(); ++next) {
        if (stop.stop_requested()) {
            cancelled = true;
            break;
        }
        QString msg;
        const int code =
            theWebClient.VerInvoicePur(target.uid, 0, CaptureController::kExcelInvoiceType, CaptureController::ExcelImport, rows[next], msg);
        if (code == 0) {
            ++outcome.succeededRows;
            told(next + 1);
            continue;
        }
        // A row the service never answered for says why, as one it refused.
        cancelled = NoAnswerCame(code) && stop.stop_requested();
        if (cancelled)
            giveBack(rows[next], QStringLiteral("结果未知：导入已取消时此行正在发送，没有等待答复，可能已经录入，请先在发票列表中查看，没有的再导入"));
        else if (code == kNoTimelyAnswerCode)
            giveBack(rows[next], QStringLiteral("结果未知：此行已发送，服务没有按时答复，可能已经录入，请先在发票列表中查看，没有的再导入"));
        else
            giveBack(rows[next], AnswerFailureText(code, msg));
        told(next + 1);
        if (NoAnswerCame(code)) {
            ++next;
            break;
        }
    }
    if (next >= rows.size())
        return;
    const QString unsent = cancelled ? QStringLiteral("未发送：导入已取消，此行没有发送，请重新导入")
                                     : QStringLiteral("未发送：服务没有答复之前的一行，此行没有发送，请重新导入");
    if (cancelled)
        outcome.cancelledRows = int(rows.size() - next);
    for (; next < rows.size(); ++next)
        giveBack(rows[next], unsent);
    told(rows.size());
}

}  // namespace

CaptureController::CaptureController(CaptureHost& host, QObject* parent) : QObject(parent), m_host(host) {}

CaptureController::~CaptureController()
{
    CancelAndJoinWorkers();
}

// ---- keys and the bar-code edit -----------------------------------------------------------

void CaptureController::SetBarCodeControls(QWidget* button, BarCodeEdit* edit)
{
    m_barCodeButton = button;
    m_barCodeEdit = edit;
    edit->hide();
    connect(edit, &BarCodeEdit::focusLost, this, &CaptureController::OnEnKillfocusBarCode);
}

AcceleratorKeyFilter& CaptureController::InstallKeys(QWidget* view)
{
    auto* keys = new AcceleratorKeyFilter(view);
    keys->SetAction(QKeyCombination(Qt::NoModifier, Qt::Key_Return), [this] { OnEnterKey(); });
    keys->SetAction(QKeyCombination(Qt::ControlModifier, Qt::Key_Return), [this] { m_host.RelayHotKey(Qt::Key_Return); });
    keys->SetAction(QKeyCombination(Qt::ControlModifier, Qt::Key_P), [this] { m_host.RelayHotKey(Qt::Key_P); });
    keys->SetAction(QKeyCombination(Qt::ControlModifier, Qt::Key_N), [] {});
    keys->SetAction(QKeyCombination(Qt::ControlModifier, Qt::Key_O), [] {});
    return *keys;
}

void CaptureController::OnEnterKey()
{
    if (m_barCodeEdit && m_barCodeEdit->isVisible())
        ParseBarCodeText();
    else
        m_host.EnterPressed();
}

// ---- capture roads ------------------------------------------------------------------------

void CaptureController::OnBnClickedBarCode()
{
    if (!m_barCodeButton || !m_barCodeEdit)
        return;
    QWidget* editParent = m_barCodeEdit->parentWidget();
    const QPoint topLeft = editParent ? editParent->mapFromGlobal(m_barCodeButton->mapToGlobal(QPoint(0, 0)))
                                      : m_barCodeButton->mapToGlobal(QPoint(0, 0));
    m_barCodeButton->hide();
    m_barCodeEdit->setGeometry(QRect(topLeft, m_barCodeButton->size()));
    m_barCodeEdit->show();
    m_barCodeEdit->setFocus(Qt::OtherFocusReason);
}

void CaptureController::OnEnKillfocusBarCode()
{
    if (m_barCodeButton)
        m_barCodeButton->show();
    if (m_barCodeEdit) {
        m_barCodeEdit->hide();
        m_barCodeEdit->clear();
    }
}

void CaptureController::ParseBarCodeText()
{
    if (!m_barCodeEdit)
        return;
    const QString text = m_barCodeEdit->text();
    m_barCodeEdit->clear();
    const std::optional<InvoiceRowInfo> row = InvoiceRowFromQrText(text);
    if (!row)
        return;
    ThreadData data;
    data.nCollectionType = BarCodeGun;
    data.nId = kBarCodeInvoiceType;
    data.vecBillBase.push_back(*row);
    StartUploadWorker(std::move(data));
    if (m_host.Family() == CaptureFamily::PurchasePage) {
        m_host.RefreshList(ListRefreshStep::ReloadCurrentPage);
        m_host.SetTimer(CaptureHost::kPollTimer, m_host.PollInterval());
    } else {
        m_host.SetTimer(CaptureHost::kPollTimer, kPollAfterUploadMs);
    }
}

void CaptureController::OnBnClickedManualInput()
{
    CDlgBillInputManualInput dialog(nullptr);
    dialog.m_nMode = static_cast<int>(m_host.Family());
    dialog.m_pOwner = this;
    const int result = dialog.exec();
    // The dialog ends only by its exit button or the close command, so this stays for a dialog
    // that would one day end accepted.
    if (result == QDialog::Accepted && m_host.Family() == CaptureFamily::PurchasePage)
        m_host.RefreshList(ListRefreshStep::ReloadFirstPage | ListRefreshStep::SelectFirstFilters);
}

void CaptureController::OnBnClickedExcelInput()
{
    CDlgBillInput_ExcelInput dialog(nullptr);
    if (dialog.exec() != QDialog::Accepted)
        return;
    StartExcelImport(dialog.acceptedRows(), dialog.failedRows());
}

void CaptureController::StartExcelImport(std::vector<InvoiceRowInfo> accepted, std::vector<InvoiceRowInfo> failed)
{
    m_vecExcelRows = std::move(accepted);
    m_vecFailedRows.insert(m_vecFailedRows.end(), failed.begin(), failed.end());
    ThreadData data;
    data.nCollectionType = ExcelImport;
    data.vecBillBase = m_vecExcelRows;
    ++m_nExcelBatches;
    // Rows to send stand in a box of their own until they are through: a batch of many rows
    // takes a while, and a service that answers slowly takes long for each.
    const int excelSending = data.vecBillBase.empty() ? 0 : ++m_nextExcelSending;
    if (excelSending != 0)
        OpenExcelSendingBox(excelSending, data.vecBillBase.size());
    const int worker = StartUploadBatch(std::move(data), {}, excelSending);
    if (worker == 0)
        CloseExcelSendingBox(excelSending);
    else if (excelSending != 0)
        m_excelSendings[excelSending].worker = worker;
    m_host.RefreshList(ListRefreshStep::ClearFilterTexts | ListRefreshStep::ReloadFirstPage |
                       ListRefreshStep::SelectFirstFilters);
    m_host.SetTimer(CaptureHost::kPollTimer, kPollAfterUploadMs);
}

void CaptureController::OpenExcelSendingBox(int excelSending, std::size_t rows)
{
    auto box = std::make_unique<CDlgProgress>(m_host.HostWidget());
    box->SetRange(0, int(rows));
    box->SetPos(0);
    box->SetTitleText(QStringLiteral("excel发票导入:"));
    box->SetDetailText(ExcelRowsSentText(0, rows));
    box->ShowProgress(true);
    // The box ends rejected only by the user (取消, Esc, its close): the batch's sending stops.
    connect(box.get(), &QDialog::rejected, this, [this, excelSending] {
        const auto found = m_excelSendings.find(excelSending);
        if (found != m_excelSendings.end() && found->second.worker != 0)
            StopWorker(found->second.worker);
    });
    CDlgProgress& shown = *box;
    m_excelSendings[excelSending].box = std::move(box);
    shown.ShowWithoutHolding();
}

void CaptureController::CloseExcelSendingBox(int excelSending)
{
    const auto found = m_excelSendings.find(excelSending);
    if (found == m_excelSendings.end())
        return;
    // Taken out first: closing the box must not stop a worker that ended.
    std::unique_ptr<CDlgProgress> box = std::move(found->second.box);
    m_excelSendings.erase(found);
    if (box)
        box->FinishNow();
}

std::vector<CDlgProgress*> CaptureController::ExcelSendingBoxes() const
{
    std::vector<CDlgProgress*> boxes;
    for (const auto& [key, sending] : m_excelSendings) {
        if (sending.box)
            boxes.push_back(sending.box.get());
    }
    return boxes;
}

// ---- workers ------------------------------------------------------------------------------

CaptureController::UploadTarget CaptureController::CurrentUploadTarget() const
{
    UploadTarget target;
    target.family = m_host.Family();
    target.uid = theCurrentUser.uid;
    target.bid = m_host.BillId().value_or(0);
    return target;
}

void CaptureController::StartUploadWorker(ThreadData data)
{
    StartUploadBatch(std::move(data), {});
}

int CaptureController::StartUploadBatch(ThreadData data, std::vector<QString> notPrepared, int excelSending)
{
    const UploadTarget target = CurrentUploadTarget();
    m_host.CaptureStarting();
    ++m_nRunningWorkers;
    // The copies of picked files are the worker's to send or remove; kept for a worker that
    // never started.
    const std::vector<QString> copies = data.nCollectionType == ImageFiles ? data.vecPaths : std::vector<QString>{};
    // The box lives until the batch's completion ran, or until the workers were cancelled and
    // joined or given up: the worker tells it only while it is waited for.
    CDlgProgress* box = nullptr;
    if (const auto found = m_excelSendings.find(excelSending); found != m_excelSendings.end())
        box = found->second.box.get();
    RowsDoneReport rowsDone;
    if (box) {
        rowsDone = [box, rows = data.vecBillBase.size()](std::size_t done) {
            platform::BoundedThread::WhileWaitedFor([&] {
                box->SetPos(int(done));
                box->SetDetailText(ExcelRowsSentText(done, rows));
            });
        };
    }
    const int worker = LaunchWorker([this, data = std::move(data), target, notPrepared = std::move(notPrepared),
                                     rowsDone = std::move(rowsDone), excelSending](std::stop_token stop) -> std::function<void()> {
        UploadOutcome outcome = CatchWorkerFailure(
            QStringLiteral("invoice upload"), [&] { return UploadThreadProc(data, target, stop, rowsDone); },
            [&](const QString&) {
                // Every file of the batch is reported as not uploaded.
                UploadOutcome failed;
                failed.failedFileNames = data.vecFileName;
                failed.excelBatch = data.nCollectionType == ExcelImport;
                if (failed.excelBatch)
                    failed.failedRows = data.vecBillBase;
                return failed;
            });
        outcome.failedFileNames.insert(outcome.failedFileNames.begin(), notPrepared.begin(), notPrepared.end());
        outcome.excelSending = excelSending;
        return [this, outcome = std::move(outcome)] { OnUploadWorkerEnded(outcome); };
    });
    if (worker == 0) {
        // No thread for the upload (the user was told): nothing is sent, no copy stays.
        for (const QString& copy : copies)
            QFile::remove(copy);
        CountWorkerEnded();
    }
    return worker;
}

int CaptureController::LaunchWorker(WorkerJob job)
{
    const int id = ++m_nextWorkerId;
    Worker& worker = m_workers[id];
    try {
        worker.thread = platform::BoundedThread([this, id, job = std::move(job), stop = worker.stop.get_token()] {
            // Each job reports its own failures; what still escapes one ends the worker without its
            // completion, never the program.
            std::function<void()> completion;
            try {
                const webservice::TransferStopScope lent(stop);
                completion = job(stop);
            } catch (...) {
                LogWorkerFailure(QStringLiteral("capture worker"));
            }
            try {
                // A worker given up on (its host closed meanwhile) reports to no one.
                platform::BoundedThread::WhileWaitedFor([&] {
                    platform::PostQueued(this, [this, id, completion = std::move(completion)] { FinishWorker(id, completion); });
                });
            } catch (...) {
                LogWorkerFailure(QStringLiteral("capture worker's report"));
            }
        });
    } catch (const std::system_error&) {
        // No thread left to start (memory or the user's threads run out): the work is not done,
        // and the program goes on.
        LogWorkerFailure(QStringLiteral("capture worker's start"));
        m_workers.erase(id);
        platform::ShowMessage(OutOfMemoryText(), platform::MsgIconError);
        return 0;
    }
    return id;
}

void CaptureController::FinishWorker(int id, const std::function<void()>& completion)
{
    const auto found = m_workers.find(id);
    if (found == m_workers.end())
        return;  // cancelled, or already finished by WaitForWorker
    // Its thread posted this as its last step.
    found->second.thread.JoinWithin();
    m_workers.erase(found);
    if (completion)
        completion();
}

void CaptureController::WaitForWorker(int id)
{
    const auto found = m_workers.find(id);
    if (found == m_workers.end())
        return;
    Worker& worker = found->second;
    if (!worker.thread.WaitEnded(platform::BoundedThread::kStoppedWorkerBound)) {
        // Still at work unstopped: its completion comes through the event loop when it ends.
        if (!worker.stop.stop_requested())
            return;
        // Stopped and still held (in a system call that does not return): given up. What it
        // would have brought is dropped.
        worker.thread.JoinWithin(std::chrono::milliseconds(0));
        m_workers.erase(found);
        return;
    }
    worker.thread.JoinWithin();
    // The thread posted its completion before it ended; run it now rather than at some later turn
    // of the event loop.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void CaptureController::PostWhileRunning(std::stop_token stop, std::function<void()> call)
{
    platform::BoundedThread::WhileWaitedFor([&] {
        platform::PostQueued(this, [stop = std::move(stop), call = std::move(call)] {
            if (!stop.stop_requested())
                call();
        });
    });
}

void CaptureController::StopWorker(int id)
{
    const auto found = m_workers.find(id);
    if (found != m_workers.end())
        found->second.stop.request_stop();
}

void CaptureController::CancelAndJoinWorkers()
{
    for (auto& [id, worker] : m_workers)
        worker.stop.request_stop();
    // One bound for them all: each heard the stop at the same moment.
    const auto deadline = std::chrono::steady_clock::now() + platform::BoundedThread::kStoppedWorkerBound;
    for (auto& [id, worker] : m_workers) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        worker.thread.JoinWithin(std::max(left, std::chrono::milliseconds(0)));
    }
    m_workers.clear();
    // Each worker ended or was given up: no box is told anything any more.
    m_excelSendings.clear();
    m_nRunningWorkers = 0;
    m_bScanning = false;
    m_nExcelBatches = 0;
    m_vecExcelRows.clear();
    m_vecFailedRows.clear();
    m_nExcelSucceeded = 0;
    m_nExcelCancelledRows = 0;
}

CaptureController::UploadOutcome CaptureController::UploadThreadProc(const ThreadData& data, const UploadTarget& target,
                                                                     std::stop_token stop, const RowsDoneReport& rowsDone)
{
    UploadOutcome outcome;
    const bool bill = target.family == CaptureFamily::BillInvoiceList;
    switch (data.nCollectionType) {
    case Scanner:
    case ImageFiles: {
        size_t j = 0;
        for (; j < data.vecPaths.size() && !stop.stop_requested(); ++j) {
            const QString& path = data.vecPaths[j];
            const QString name = j < data.vecFileName.size() ? data.vecFileName[j] : QFileInfo(path).fileName();
            QString msg;
            const int code =
                bill ? theWebClient.InputInvoiceReimb(path, name, target.uid, data.nCollectionType, target.bid, QString(), &msg)
                     : theWebClient.InputInvoicePur(path, name, target.uid, data.nCollectionType, QString(), &msg);
            if (code == 0)
                QFile::remove(path);  // the capture road's temporary copy
            else if (stop.stop_requested())
                break;  // cut off by the stop, not refused
            else
                outcome.failedFileNames.push_back(name);
        }
        // A stopped batch leaves none of the picked files' copies behind: nothing sends them later.
        if (data.nCollectionType == ImageFiles)
            for (; j < data.vecPaths.size(); ++j)
                QFile::remove(data.vecPaths[j]);
        break;
    }
    case BarCodeGun:
    case ManualEntry:
        for (const InvoiceRowInfo& row : data.vecBillBase) {
            if (stop.stop_requested())
                break;
            QString msg;
            if (bill) {
                theWebClient.VerInvoiceReimb(target.uid, 0, row.invoiceCode, row.invoiceNumber, row.billingDate,
                                             row.totalAmount, row.checkCode, data.nCollectionType, data.nId,
                                             QString(), QString(), target.bid, msg);
            } else {
                theWebClient.VerInvoicePur(target.uid, 0, data.nId, data.nCollectionType, row, msg);
            }
        }
        break;
    case ExcelImport:
        if (bill)
            break;  // a bill takes no Excel rows
        outcome.excelBatch = true;
        SendExcelRows(data.vecBillBase, target, stop, rowsDone, outcome);
        break;
    default:
        break;
    }
    return outcome;
}

void CaptureController::ShowUploadFailures(const std::vector<QString>& names, bool lastWorker)
{
    if (names.empty())
        return;
    if (m_imageProgressShown && lastWorker)
        m_host.ProgressDialog().FinishNow();
    QString text;
    for (const QString& name : names)
        text += name + u',';
    platform::ShowMessage(text + QStringLiteral("发票上传失败！"), platform::MsgIconError);
}

void CaptureController::OnUploadWorkerEnded(const UploadOutcome& outcome)
{
    // This worker is still counted until its reports were shown.
    ShowUploadFailures(outcome.failedFileNames, m_nRunningWorkers <= 1);
    if (outcome.excelBatch)
        FinishExcelBatch(outcome);
    CountWorkerEnded();
    emit workerEnded();
}

void CaptureController::FinishExcelBatch(const UploadOutcome& outcome)
{
    // The sending is over: its box goes before anything is asked.
    CloseExcelSendingBox(outcome.excelSending);
    m_vecFailedRows.insert(m_vecFailedRows.end(), outcome.failedRows.begin(), outcome.failedRows.end());
    m_nExcelSucceeded += outcome.succeededRows;
    m_nExcelCancelledRows += outcome.cancelledRows;
    if (m_nExcelBatches == 1) {
        // The last Excel batch to end speaks for every import that ran.
        if (!m_vecFailedRows.empty())
            AskToExportFailedRows();
        m_vecExcelRows.clear();
        m_vecFailedRows.clear();
        m_nExcelSucceeded = 0;
        m_nExcelCancelledRows = 0;
    }
    if (m_nExcelBatches > 0)
        --m_nExcelBatches;
}

void CaptureController::AskToExportFailedRows()
{
    QString question = QStringLiteral("excel发票导入:成功%1,失败%2条,失败数据是否导出Excel?")
                           .arg(m_nExcelSucceeded)
                           .arg(static_cast<int>(m_vecFailedRows.size()));
    // Rows the user's 取消 left unsent are counted with the failed ones: he reads why first.
    if (m_nExcelCancelledRows > 0)
        question = QStringLiteral("导入已取消，%1条没有发送，已计入失败数据。\n").arg(m_nExcelCancelledRows) + question;
    if (platform::ShowMessage(question, platform::MsgYesNo) != platform::AnswerYes)
        return;
    platform::SaveFileRequest request;
    request.proposedName = platform::Now().toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".xlsx");
    request.filter = QStringLiteral("Excel(*.xls);;Excel(*.xlsx)");
    request.suffixFromFilter = true;
    const QString path = platform::CurrentFilePicker().saveFile(request);
    if (path.isEmpty())
        return;
    const std::vector<InvoiceRowInfo> rows = m_vecFailedRows;
    ExportFailedRows(rows, path);
}

void CaptureController::CountWorkerEnded()
{
    if (m_nRunningWorkers > 0)
        --m_nRunningWorkers;
    if (m_nRunningWorkers <= 0) {
        // The last upload or scan of the capture ended: what its pictures took goes back.
        platform::ReturnFreedMemory();
        m_host.SetTimer(CaptureHost::kPollTimer, kPollAfterUploadMs);
    }
}

void CaptureController::TellWhatChecksChanged(const std::vector<InvoiceInfo>& listed)
{
    if (m_typedInvoices.IsEmpty())
        return;
    const QStringList lines = m_typedInvoices.TakeChanges(listed);
    if (lines.isEmpty())
        return;
    const QString text = QStringLiteral("手动录入的发票已查验，列表按查验结果显示，与录入的不同之处：\n") + lines.join(u'\n');
    // Told once the read is booked, outside the handling of its answer.
    QMetaObject::invokeMethod(
        this, [text] { platform::ShowMessage(text, platform::MsgOk | platform::MsgIconInformation); },
        Qt::QueuedConnection);
}
