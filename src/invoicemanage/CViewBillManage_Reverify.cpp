// The management page's two long runs: verifying the chosen invoices again in batches under the
// progress dialog, then reading the shown page every three seconds while the service still
// re-verifies; and gathering every page of the current query into the selection under the
// waiting animation. Both workers take their inputs by value and hand their results to the GUI
// thread, which alone changes the page.
#include "invoicemanage/CViewBillManage.h"

#include "foundation/UserInfo.h"
#include "platform/MessageBox.h"
#include "shell/CMainFrame.h"
#include "shell/RequestPoller.h"
#include "shell/ReverifyCount.h"
#include "uikit/CDlgProgress.h"
#include "uikit/AllPagesSelection.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/ProgressJobRunner.h"
#include "webservice/CWebServiceClient.h"
#include "webservice/CurlExchange.h"

#include <QCheckBox>
#include <QTimer>

#include <algorithm>
#include <condition_variable>
#include <iterator>
#include <mutex>

namespace {

constexpr int kReverifyBatch = 100;
constexpr std::chrono::milliseconds kPauseAfterBatch{500};
const QString kSelectAllPageSize = QStringLiteral("200");

bool MayBeReverified(const InvoiceInfo& invoice)
{
    static constexpr int kTypes[] = {1, 2, 3, 4, 10, 11, 14, 15};
    return std::find(std::begin(kTypes), std::end(kTypes), invoice.invoiceTypeCode) != std::end(kTypes) &&
           invoice.veragainStateCode != 2 && invoice.veragainStateCode != 3;
}

// Waits out the pause after a batch; a cancel ends it at once.
void PauseAfterBatch(std::stop_token stop)
{
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    wake.wait_for(lock, stop, kPauseAfterBatch, [] { return false; });
}

}  // namespace

// ---- re-verification ----

std::vector<InvoiceInfo> CViewBillManage::EligibleForReverify(const std::vector<InvoiceInfo>& selection)
{
    std::vector<InvoiceInfo> eligible;
    std::copy_if(selection.begin(), selection.end(), std::back_inserter(eligible), MayBeReverified);
    return eligible;
}

void CViewBillManage::OnBnClickedReverify()
{
    if (Selection().empty()) {
        platform::ShowMessage(QStringLiteral("请选择重审数据!"), platform::MsgOk | platform::MsgIconError);
        return;
    }
    const int orgId = theCurrentUser.orgId;
    const JobOutcome outcome = m_progressJobs->Run(
        [eligible = EligibleForReverify(Selection()), orgId](std::stop_token stop, CDlgProgress& progress) {
            return ReverifyThreadProc(eligible, orgId, stop, progress);
        });
    // A cancelled run reads nothing again and starts no timer.
    if (outcome != JobOutcome::Completed)
        return;
    if (RequeryPage(QString::number(CurrentPage()), DropSelection) == 0)
        StartReloadTimer();
}

JobOutcome CViewBillManage::ReverifyThreadProc(const std::vector<InvoiceInfo>& eligible, int orgId,
                                               std::stop_token stop, CDlgProgress& progress)
{
    const ReverifyCountScope counted;
    const webservice::TransferStopScope lent(stop);
    const int count = static_cast<int>(eligible.size());
    progress.ShowProgress(true);
    progress.SetRange(0, count);
    progress.SetTitleText(QStringLiteral("发票重审:"));
    int processed = 0;
    int inBatch = 0;
    QString ids;
    // The service answers nothing the run waits for: a refused batch is passed over.
    const auto send = [&] {
        QString message;
        if (!ids.isEmpty())
            theWebClient.VerInvoicesMgt(ids, orgId, message);
        inBatch = 0;
        ids.clear();
    };
    for (int i = 0; i < count; ++i) {
        if (stop.stop_requested())
            return JobOutcome::Stopped;
        ++inBatch;
        ids += QString::number(eligible[static_cast<size_t>(i)].invId);
        // Only the last id of the whole run goes without a comma, so a full batch ends with one.
        if (i != count - 1)
            ids += QLatin1Char(',');
        ++processed;
        if (inBatch == kReverifyBatch) {
            send();
            PauseAfterBatch(stop);
        }
        if (i == count - 1 && inBatch > 0)
            send();
        progress.SetPos(processed);
        progress.SetDetailText(QStringLiteral("已处理 %1 张,共有 %2 张").arg(processed).arg(count));
    }
    return JobOutcome::Completed;
}

void CViewBillManage::StartReloadTimer()
{
    m_reloadPoller->Start<InvoicePageAnswer>(
        m_reloadInterval,
        [this] {
            return [fields = CurrentQueryFields(QString::number(CurrentPage())), kept = ShownPageFigures()] {
                return RequestInvoicePage(fields, kept);
            };
        },
        [this](InvoicePageAnswer answer) { OnReloadTimer(std::move(answer)); });
}

void CViewBillManage::OnReloadTimer(InvoicePageAnswer answer)
{
    // A failed read leaves the rows shown as they are; the timer keeps trying.
    if (ReadFailed(answer.code))
        return;
    StorePage(std::move(answer.invoices), answer.total, answer.pageCount);
    SetCurrentPage(answer.page);
    FillInvoiceList();
    UpdatePageText();
    const bool stillChecking = std::any_of(PageInvoices().begin(), PageInvoices().end(),
                                           [](const InvoiceInfo& invoice) { return invoice.veragainStateCode == 1; });
    if (stillChecking) {
        ShowStatusText(QStringLiteral("【发票管理】 重审中···"), QColor(255, 0, 0));
        return;
    }
    ShowStatusText(QStringLiteral("就绪"), QColor(0, 0, 0));
    m_reloadPoller->Stop();
}

void CViewBillManage::ShowStatusText(const QString& text, const QColor& colour)
{
    if (auto* frame = qobject_cast<CMainFrame*>(window()))
        frame->SetStatusText(text, colour);
}

// ---- selection of all pages ----

void CViewBillManage::OnBnClickedSelectAllPages()
{
    SelectAllPages([fields = CurrentQueryFields(QStringLiteral("1"))](const std::stop_token& stop) {
        return SelectAllPagesThreadProc(fields, stop);
    });
}

uikit::AllPagesFetch CViewBillManage::SelectAllPagesThreadProc(InvoiceQueryFields fields, const std::stop_token& stop)
{
    fields.page = QStringLiteral("1");
    fields.length = kSelectAllPageSize;
    // The page count starts at 0: a failed first request fetches nothing more. Later answers
    // cannot stretch the walk beyond the first one's count; an absurd count reads no further.
    InvoicePageAnswer first;
    first.pageCount = 0;
    first = RequestInvoicePage(fields, std::move(first));
    return uikit::GatherAllPages(
        std::move(first.invoices), first.pageCount,
        [&fields](int page) {
            fields.page = QString::number(page);
            return RequestInvoicePage(fields, InvoicePageAnswer()).invoices;
        },
        stop);
}

// ---- the page's jobs ----

void CViewBillManage::stopJobs()
{
    m_reloadPoller->Stop();
    m_deleteRightTimer->stop();
    StopSelectAllPages();
    m_progressJobs->CancelAndWait();
}
