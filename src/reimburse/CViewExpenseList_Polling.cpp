// The polling of a bill's check results and binding (timers 1 and 2) and the preview of the
// selected invoice. Requests run on background workers; rows, vectors and the form view change
// only here, on the GUI thread.
#include "reimburse/CViewExpenseList.h"

#include "foundation/BillInvoiceRules.h"
#include "imaging/CPageBillInputShowImage.h"
#include "imaging/ImageFetcher.h"
#include "imaging/ImagingLog.h"
#include "invoicecapture/CaptureController.h"
#include "invoiceface/InvoiceImageMaker.h"
#include "reimburse/CViewExpenseShowTable.h"
#include "shell/RequestPoller.h"
#include "uikit/AllPagesSelection.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/ReportListSizing.h"
#include "webservice/CWebServiceClient.h"
#include "webservice/InvoiceSortRules.h"

#include <QSignalBlocker>

#include <algorithm>
#include <chrono>

namespace {

bool AnyInCheck(const std::vector<InvoiceInfo>& invoices)
{
    return std::any_of(invoices.begin(), invoices.end(),
                       [](const InvoiceInfo& invoice) { return invoice.examineStateCode == CViewExpenseList::kInCheck; });
}

}  // namespace

bool CViewExpenseList::IsReading() const
{
    return m_readPoller->IsActive();
}

bool CViewExpenseList::IsBinding() const
{
    return m_bindPoller->IsActive();
}

int CViewExpenseList::ReadInterval() const
{
    return m_nReadInterval;
}

int CViewExpenseList::BindInterval() const
{
    return m_nBindInterval;
}

void CViewExpenseList::StopPolling()
{
    m_readPoller->Stop();
    m_bindPoller->Stop();
    m_autoBind.reset();
}

// Both timers read the bill the same way, with the filter in force and the order of this tick
// (the fee-type rules included: a settings set read while the request is out orders the next
// tick). A failed read changes nothing here, so the worker needs no copy of the invoices shown.
// Timer 2 then asks for the binding when no invoice is in check.
std::function<CViewExpenseList::Reread()> CViewExpenseList::RereadRequest(bool askBinding) const
{
    return [askBinding, generation = m_nRereadGeneration, bid = m_bill.bid, filter = m_nStateFilter,
            ordering = theInvoiceSortRules.ForJob()] {
        Reread read;
        read.generation = generation;
        read.code = theWebClient.GetReim(bid, filter, &read.shown, &read.all, &ordering, &read.message);
        if (askBinding && read.code == 0 && !AnyInCheck(read.shown)) {
            QString unused;
            read.bindAsked = true;
            read.bindCode = theWebClient.AutoBindReimb(bid, unused);
        }
        return read;
    };
}

void CViewExpenseList::StartReading(int intervalMs)
{
    m_nReadInterval = intervalMs;
    m_readPoller->Start<Reread>(
        std::chrono::milliseconds(intervalMs), [this] { return RereadRequest(false); },
        [this](Reread answer) { OnReadAnswer(std::move(answer)); });
}

void CViewExpenseList::StartBinding(int intervalMs)
{
    m_nBindInterval = intervalMs;
    m_bindPoller->Start<Reread>(
        std::chrono::milliseconds(intervalMs), [this] { return RereadRequest(true); },
        [this](Reread answer) { OnBindAnswer(std::move(answer)); });
}

void CViewExpenseList::OnReadAnswer(Reread answer)
{
    if (answer.generation != m_nRereadGeneration) {
        // The list was read again meanwhile; the next tick reads what it shows now.
        StartReading(m_nReadInterval);
        return;
    }
    if (answer.code != 0) {
        ShowRereadFailure(answer.code, answer.message);
        return;
    }
    if (!ApplyCheckResults(std::move(answer.shown), std::move(answer.all))) {
        m_readPoller->Stop();
        m_autoBind.reset();
        StartBinding(kFirstBindIntervalMs);
    } else {
        StartReading(m_nReadInterval);
    }
}

bool CViewExpenseList::ApplyCheckResults(std::vector<InvoiceInfo> shown, std::vector<InvoiceInfo> all)
{
    bool pending = all.size() != m_vecAllInvoices.size();
    m_vecAllInvoices = std::move(all);
    const RowMarks marks = TakeRowMarks();
    if (ApplyChangedRows(shown))
        pending = true;
    m_bill.invoices = std::move(shown);
    RefreshFormView();
    PutRowMarksBack(marks);
    ChooseCapturedInvoice();
    if (m_capture)
        m_capture->TellWhatChecksChanged(m_vecAllInvoices);
    return pending;
}

void CViewExpenseList::WatchCapture()
{
    // A capture starts several workers and calls again when they end; a new capture begins once
    // the last one has ended and its first invoice was chosen.
    if (m_captureWatch && !(m_captureWatch->chosen && m_captureWatch->roadEnded))
        return;
    CaptureWatch watch;
    for (const InvoiceInfo& invoice : m_vecAllInvoices)
        watch.known.insert(invoice.invId);
    m_captureWatch = std::move(watch);
}

void CViewExpenseList::ChooseCapturedInvoice()
{
    if (!m_captureWatch || m_captureWatch->chosen)
        return;
    const std::vector<InvoiceInfo>& invoices = m_bill.invoices;
    const auto captured = std::find_if(invoices.begin(), invoices.end(), [this](const InvoiceInfo& invoice) {
        return CountsInBill(invoice) && !m_captureWatch->known.count(invoice.invId);
    });
    if (captured == invoices.end())
        return;
    m_captureWatch->chosen = true;
    const int row = static_cast<int>(captured - invoices.begin());
    // The rows of a bill that had none chose it already.
    if (m_listInvoice->GetSelectedItem() == row && m_invSelected.invId == captured->invId)
        return;
    ChooseRow(row);
    m_listInvoice->scrollTo(m_listInvoice->model()->index(row, 0));
}

std::optional<int> CViewExpenseList::ChosenInvoiceId() const
{
    const int row = m_listInvoice->GetSelectedItem();
    if (row < 0 || static_cast<size_t>(row) >= m_bill.invoices.size())
        return std::nullopt;
    return m_bill.invoices[static_cast<size_t>(row)].invId;
}

CViewExpenseList::RowMarks CViewExpenseList::TakeRowMarks() const
{
    return {ChosenInvoiceId(), CheckedInvoices(), !m_bill.invoices.empty()};
}

void CViewExpenseList::PutRowMarksBack(const RowMarks& marks)
{
    KeepChoiceOnItsInvoice(marks.chosenInvId, marks.hadRows);
    KeepTicksOnTheirInvoices(marks.ticked);
}

void CViewExpenseList::KeepTicksOnTheirInvoices(const std::vector<InvoiceInfo>& ticked)
{
    for (int row = 0; row < m_listInvoice->GetItemCount(); ++row)
        m_listInvoice->SetCheck(row, false);
    uikit::TickChosenRows(*m_listInvoice, m_bill.invoices, ticked);
    SyncHeaderCheck();
}

void CViewExpenseList::KeepChoiceOnItsInvoice(std::optional<int> chosenInvId, bool hadRows)
{
    const std::vector<InvoiceInfo>& invoices = m_bill.invoices;
    if (invoices.empty()) {
        if (hadRows)
            ClearPreviewImage();
        return;
    }
    const auto found = std::find_if(invoices.begin(), invoices.end(), [&](const InvoiceInfo& invoice) {
        return chosenInvId && invoice.invId == *chosenInvId;
    });
    if (found == invoices.end()) {
        // The first invoices of a bill that had none, or the chosen one left the bill.
        if (!hadRows || chosenInvId)
            SelectFirstRowOrClearImage();
        return;
    }
    const int row = static_cast<int>(found - invoices.begin());
    if (m_listInvoice->GetSelectedItem() != row) {
        // The picture already shows this invoice: moving the choice must not fetch it again.
        const QSignalBlocker quiet(m_listInvoice);
        m_listInvoice->SetSelectedItem(row);
    }
    const bool samePicture = m_invSelected.invId == found->invId && m_invSelected.imgPath == found->imgPath &&
                             m_invSelected.angle == found->angle;
    if (samePicture)
        m_invSelected = *found;
    else
        OnSelectedItemChanged(row);
}

bool CViewExpenseList::ApplyChangedRows(const std::vector<InvoiceInfo>& fresh)
{
    const std::vector<InvoiceInfo>& old = m_bill.invoices;
    const int freshCount = static_cast<int>(fresh.size());
    for (int row = m_listInvoice->GetItemCount() - 1; row >= freshCount; --row)
        m_listInvoice->DeleteItem(row);
    bool inCheck = false;
    bool appended = false;
    for (int i = 0; i < freshCount; ++i) {
        const InvoiceInfo& invoice = fresh[static_cast<size_t>(i)];
        if (invoice.examineStateCode == kInCheck)
            inCheck = true;
        if (static_cast<size_t>(i) >= old.size()) {
            FillInvoiceRow(invoice, true, 0);
            appended = true;
            continue;
        }
        const InvoiceInfo& before = old[static_cast<size_t>(i)];
        if (before.invId != invoice.invId || before.examineStateCode != invoice.examineStateCode) {
            FillInvoiceRow(invoice, false, i);
        }
    }
    // The columns are planned from the page, not from the rows: new rows keep them (a first row
    // makes the list's columns stand again after an empty list).
    if (appended)
        AutoSizeColumns();
    return inCheck;
}

void CViewExpenseList::OnBindAnswer(Reread answer)
{
    if (answer.generation != m_nRereadGeneration) {
        StartBinding(m_nBindInterval);
        return;
    }
    if (answer.code != 0) {
        ShowRereadFailure(answer.code, answer.message);
        return;
    }
    m_vecAllInvoices = std::move(answer.all);
    const RowMarks marks = TakeRowMarks();
    m_bill.invoices = std::move(answer.shown);
    const int count = static_cast<int>(m_bill.invoices.size());
    for (int row = m_listInvoice->GetItemCount() - 1; row >= count; --row)
        m_listInvoice->DeleteItem(row);
    const int rows = m_listInvoice->GetItemCount();
    for (int i = 0; i < count; ++i)
        FillInvoiceRow(m_bill.invoices[static_cast<size_t>(i)], i >= rows, i);
    if (count > rows)
        AutoSizeColumns();
    RefreshFormView();
    PutRowMarksBack(marks);
    ChooseCapturedInvoice();
    if (!answer.bindAsked) {
        StartBinding(m_nBindInterval);
        return;
    }
    if (!m_autoBind)
        m_autoBind.emplace();
    const int judged = m_autoBind->Judge(answer.bindCode);
    if (judged == 0) {
        StartBinding(AutoBindPolling::kIntervalMs);
        return;
    }
    if (judged == AutoBindPolling::kTimedOut)
        imaging::LogLine(QStringLiteral("报销单 %1 的发票关联已问询 %2 秒仍未完成，停止问询")
                             .arg(m_bill.bid)
                             .arg(AutoBindPolling::kDefaultLimitMs / 1000));
    m_bindPoller->Stop();
    m_autoBind.reset();
}

// ---- preview ----

void CViewExpenseList::OnSelectedItemChanged(int row)
{
    if (row < 0 || static_cast<size_t>(row) >= m_bill.invoices.size() || m_bClosing)
        return;
    m_invSelected = m_bill.invoices[static_cast<size_t>(row)];
    // The picture up is the previous invoice's: it goes at once, and the page shows its busy sign
    // while the chosen one is long on its way.
    if (m_formView && m_formView->m_pageImage) {
        m_formView->m_pageImage->ClearPicture();
        if (!m_previewBusyDelay->isActive() && !m_formView->m_pageImage->IsShowingBusy())
            m_previewBusyDelay->start();
    }
    // Each request stops the one before it: only the newest selection is shown. An invoice
    // entered by hand has no picture: its face is drawn from its fields instead.
    m_nPreviewRequest = m_preview->Request(m_invSelected.imgPath, ImageFetcher::NameRule::CutOfdPair,
                                           InvoiceFaceDrawer(m_invSelected));
}

void CViewExpenseList::OnPreviewFetched(quint64 request, const ImageFetcher::Result& result)
{
    if (request != m_nPreviewRequest)
        return;
    ShowPreviewBusy(false);
    // A drawn face is upright. A picture that did not come says why in its place; a click on the
    // words asks again, and one the service did not answer comes by itself once it answers.
    const int angle = m_invSelected.imgPath.isEmpty() ? 0 : m_invSelected.angle;
    if (m_formView && m_formView->m_pageImage)
        m_formView->m_pageImage->ShowFetched(result, m_invSelected.imgPath, angle);
    ShowBillReview();
    emit previewShown(result.path);
    ImageFetcher::Discard(result);
}
