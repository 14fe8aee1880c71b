// What the purchase page does with its invoices: accept the selected one's warning, let the
// service link the uploads, verify the ticked ones again, store or delete them, tick every page,
// and open the correction dialog on a double click. Each request runs off the GUI thread; the
// page is then read again and shown from what came back.
#include "invoicecapture/CViewBillInputPurchase.h"

#include "foundation/AnswerFailureText.h"
#include "foundation/UserInfo.h"
#include "invoicecapture/CDlgBillInputModify.h"
#include "invoicecapture/CaptureController.h"
#include "invoicecapture/CorrectedInvoiceSave.h"
#include "platform/MessageBox.h"
#include "uikit/AllPagesSelection.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/KeyboardReturn.h"
#include "webservice/CWebServiceClient.h"

#include <QCheckBox>
#include <QLineEdit>

#include <algorithm>
#include <array>
#include <iterator>

namespace {

// Rows per read when 所有页全选 gathers the whole result. The page count in an answer depends on this
// length, so the first read and the later ones have to use the same value.
constexpr int kSelectAllPageLength = 150;
// Takes the place of m_nPollInterval after 重审 only; the other actions here restart kPollTimer with
// the page's usual interval.
constexpr int kReverifyPollInterval = 2000;

// Carries a request's outcome from the worker back to the GUI thread, so that the message boxes
// are shown by the caller and not inside the request.
struct ActionAnswer
{
    // Callers take only 0 as success, so an answer that was never filled in counts as a failure.
    int code = -1;
    QString msg;
};

void ShowFailure(int code, const QString& message)
{
    platform::ShowMessage(AnswerFailureText(code, message), platform::MsgIconError);
}

// Filter for 入库. A ticked invoice in another state is left out of the request without a message of
// its own, unless none remains.
bool MayBePutIn(const InvoiceInfo& invoice)
{
    return invoice.examineStateCode == CViewBillInputPurchase::CheckPassed ||
           invoice.examineStateCode == CViewBillInputPurchase::ManualReview;
}

// What 重审 sends for one invoice.
struct ReverifyItem
{
    int purId = 0;
    int invoiceType = 0;
    int collectionType = 0;
    InvoiceRowInfo row;
};

}  // namespace

// Codes are matched one by one, not as a range: 4 and 10 are accepted, 5 to 9 are not.
bool CViewBillInputPurchase::IsReverifiedType(int invoiceTypeCode)
{
    static constexpr std::array<int, 8> kTypes{1, 2, 3, 4, 10, 11, 14, 15};
    return std::find(kTypes.begin(), kTypes.end(), invoiceTypeCode) != kTypes.end();
}

// Invoices 12 and 15 become "12,15". Order and duplicates are kept, and an empty list gives an
// empty string, so 入库 and 删除 check for an empty choice before they call this.
QString CViewBillInputPurchase::IdList(const std::vector<InvoiceInfo>& invoices)
{
    QStringList ids;
    for (const InvoiceInfo& invoice : invoices)
        ids << QString::number(invoice.invId);
    return ids.join(u',');
}

// ---- shared steps ----

void CViewBillInputPurchase::ShowPageAfterAction(PurchasePageRead::Answer answer, bool dropSelection)
{
    // Has to come before the rows are filled: FillInvoiceRow ticks each row whose invoice is in
    // the selection, and SyncCheckedInvoices would then take those ticks back into it.
    if (dropSelection)
        ClearSelection();
    // A failed answer leaves the old rows in place; the steps below still run and then describe
    // the page that stayed.
    ShowPageRows(std::move(answer));
    UpdatePageText();
    SyncCheckedInvoices();
    m_editPage->setText(QString::number(CurrentPage()));
}

void CViewBillInputPurchase::SelectInvoiceRow(int purId)
{
    // ShowPageRows inserts the rows in the order of PageInvoices(), so an index found here is also
    // the list row. If the page no longer holds the invoice, the list's choice stays as it is.
    const std::vector<InvoiceInfo>& shown = PageInvoices();
    for (size_t row = 0; row < shown.size(); ++row) {
        if (shown[row].invId == purId) {
            // The selection handling makes the record the current one and shows it.
            m_listInvoice->SetSelectedItem(int(row));
            m_listInvoice->EnsureVisible(int(row));
            return;
        }
    }
}

// ---- 忽略本警告 ----

void CViewBillInputPurchase::OnBnClickedIgnoreWarning()
{
    // The ids are copied into the request, so the worker does not read page members while the GUI
    // thread owns them.
    const ActionAnswer answer = RunRequest<ActionAnswer>([uid = theCurrentUser.uid, purId = m_curInvoice.invId] {
        ActionAnswer result;
        std::vector<CheckInfo> checks;  // the page reads the new results with the page
        result.code = theWebClient.IgnoreWarningPur(uid, purId, checks, result.msg);
        return result;
    });
    if (answer.code != 0) {
        ShowFailure(answer.code, answer.msg);
        return;
    }
    // Kept before the refill, because FillInvoiceRow makes the first inserted row's record
    // m_curInvoice. Reading the id afterwards would select the first row instead of the invoice
    // just handled.
    const int purId = m_curInvoice.invId;
    ShowPageRows(ReadCurrentPage());
    SelectInvoiceRow(purId);
    UpdatePageText();
    RefreshSelected(m_curInvoice);
    ShowCheckResults(m_curInvoice.linkInfo);
    m_editPage->setText(QString::number(CurrentPage()));
}

// ---- 自动关联 ----

void CViewBillInputPurchase::OnBnClickedAutoBind()
{
    const ActionAnswer answer = RunRequest<ActionAnswer>([uid = theCurrentUser.uid] {
        ActionAnswer result;
        result.code = theWebClient.AutoBindPur(uid, result.msg);
        return result;
    });
    if (answer.code != 0) {
        ShowFailure(answer.code, answer.msg);
        return;
    }
    // The selection is kept: refilled rows whose invoices are in it are ticked again.
    ShowPageAfterAction(ReadCurrentPage(), false);
    ShowCheckResults(m_curInvoice.linkInfo);
    // OnPollAnswer stops this timer once an answer shows no invoice still in check, so starting it
    // when nothing is pending costs one poll.
    SetTimer(kPollTimer, m_nPollInterval);
    platform::ShowMessage(answer.msg);
}

// ---- 重审 ----

void CViewBillInputPurchase::OnBnClickedReverify()
{
    if (Selection().empty()) {
        platform::ShowMessage(QStringLiteral("请勾选[待审核]的数据！"), platform::MsgIconWarning);
        return;
    }
    // Other invoice kinds are passed over: the page read afterwards shows where each one stands.
    std::vector<ReverifyItem> items;
    for (const InvoiceInfo& invoice : Selection()) {
        if (IsReverifiedType(invoice.invoiceTypeCode))
            items.push_back({invoice.invId, invoice.invoiceTypeCode, invoice.collectionTypeCode,
                             CorrectedInvoiceSave::VerificationRow(invoice)});
    }
    // The items go out one after another, and a failure of one does not hold back the rest. With
    // no item of a fitting type the loop does nothing, yet the page is still read again.
    RunRequest<bool>([uid = theCurrentUser.uid, items] {
        for (const ReverifyItem& item : items) {
            QString message;
            theWebClient.VerInvoicePur(uid, item.purId, item.invoiceType, item.collectionType, item.row, message);
        }
        return true;
    });

    // Checked here and not left to ShowPageRows, because a failed read must return before the
    // selection is dropped and the timer restarted.
    PurchasePageRead::Answer answer = ReadCurrentPage();
    if (answer.code != 0) {
        // The rows shown stay with their records.
        ShowFailure(answer.code, answer.message);
        return;
    }
    ShowPageAfterAction(std::move(answer), true);
    SetTimer(kPollTimer, kReverifyPollInterval);
    if (!PageInvoices().empty())
        m_curInvoice = PageInvoices().front();
    ShowCheckResults(m_curInvoice.linkInfo);
    if (PageInvoices().empty())
        ClearPictures(true);
}

// ---- 入库 ----

void CViewBillInputPurchase::OnBnClickedPutIn()
{
    std::vector<InvoiceInfo> verified;
    std::copy_if(Selection().begin(), Selection().end(), std::back_inserter(verified), MayBePutIn);
    if (verified.empty()) {
        platform::ShowMessage(QStringLiteral("请勾选[查验已成功]的数据！"), platform::MsgIconWarning);
        return;
    }
    const ActionAnswer answer = RunRequest<ActionAnswer>([ids = IdList(verified), orgId = theCurrentUser.orgId] {
        ActionAnswer result;
        result.code = theWebClient.PutIn(ids, orgId, result.msg);
        return result;
    });
    if (answer.code != 0) {
        ShowFailure(answer.code, answer.msg);
        return;
    }
    // If page 3 was shown and 2 pages remain, the page number becomes 2; if 0 remain, it becomes
    // 1.
    PurchasePageRead::Answer read = ReadCurrentPage();
    // The emptied last page gives way to the one before; the next poll reads it. Never below
    // page 1, also when nothing is left; a failed read leaves the page shown as it is.
    if (read.code == 0 && read.pageCount < CurrentPage())
        SetCurrentPage(std::max(1, read.pageCount));
    // Ticked invoices the page still shows stay ticked; the rest of the selection goes.
    ShowPageRows(std::move(read));
    UpdatePageText();
    // The reverse order of ShowPageAfterAction: the rows were filled while the selection was still
    // complete, so their ticks survive, and SyncCheckedInvoices rebuilds the selection from them.
    ClearSelection();
    SyncCheckedInvoices();
    m_editPage->setText(QString::number(CurrentPage()));
    // An empty page gets a blank record, so the results panel does not go on showing an invoice
    // that has left the list.
    m_curInvoice = PageInvoices().empty() ? InvoiceInfo() : PageInvoices().front();
    ShowCheckResults(m_curInvoice.linkInfo);
    if (PageInvoices().empty())
        ClearPictures(true);
    SetTimer(kPollTimer, m_nPollInterval);
    // Counts the invoices sent, not the ticked ones: with 5 ticked and 2 of them in other states
    // it says 3.
    platform::ShowMessage(QStringLiteral("入库成功%1张！").arg(verified.size()));
}

// ---- 删除 ----

void CViewBillInputPurchase::OnBnClickedDelete()
{
    if (Selection().empty()) {
        platform::ShowMessage(QStringLiteral("请勾选需要删除的数据！"), platform::MsgIconWarning);
        return;
    }
    // Running capture workers block the deletion whichever invoices are ticked.
    if (m_capture->m_nRunningWorkers > 0) {
        platform::ShowMessage(QStringLiteral("当前存在正在审核数据，不能进行删除操作！"), platform::MsgIconWarning);
        return;
    }
    if (platform::ShowMessage(QStringLiteral("确定删除所选数据?"), platform::MsgOkCancel | platform::MsgIconWarning) !=
        platform::AnswerOk)
        return;
    // The whole selection is sent whatever the check state, including invoices that 所有页全选 chose on
    // pages not shown.
    const ActionAnswer answer = RunRequest<ActionAnswer>([ids = IdList(Selection())] {
        ActionAnswer result;
        result.code = theWebClient.DeletePur(ids, result.msg);
        return result;
    });
    if (answer.code != 0) {
        ShowFailure(answer.code, answer.msg);
        return;
    }
    ClearSelection();
    PurchasePageRead::Answer read = ReadCurrentPage();
    // Unlike 入库, the page before is read at once: deleting the only row of page 4 shows page 3. An
    // empty page 1 is shown as an empty list.
    if (read.code == 0 && read.invoices.empty() && CurrentPage() > 1) {
        SetCurrentPage(CurrentPage() - 1);
        read = ReadCurrentPage();
    }
    ShowPageAfterAction(std::move(read), false);
    SetTimer(kPollTimer, m_nPollInterval);
    m_curInvoice = PageInvoices().empty() ? InvoiceInfo() : PageInvoices().front();
    ShowCheckResults(m_curInvoice.linkInfo);
    // Comes after m_curInvoice is replaced, because ClearPictures uses its angle. The reason text
    // just set up is kept.
    ClearPictures(false);
}

// ---- 所有页全选 ----

void CViewBillInputPurchase::OnBnClickedAllPages()
{
    // The query is taken now, on the GUI thread, so filters changed during the gathering do not
    // mix into it.
    SelectAllPages(
        [query = CurrentQuery()](const std::stop_token& stop) { return SelectAllPagesThreadProc(query, stop); });
}

uikit::AllPagesFetch CViewBillInputPurchase::SelectAllPagesThreadProc(PurchasePageRead::Query query,
                                                                      const std::stop_token& stop)
{
    // The query is this function's own copy: the filters stay, while page and length are replaced.
    query.page = 1;
    query.length = kSelectAllPageLength;
    PurchasePageRead::Answer first = PurchasePageRead::Read(query);
    return uikit::GatherAllPages(
        std::move(first.invoices), first.pageCount,
        [&query](int page) {
            // Changes the one query shared by the calls, so pages must be fetched one at a time
            // and before this function returns.
            query.page = page;
            return PurchasePageRead::Read(query).invoices;
        },
        stop);
}

// ---- the correction dialog ----

void CViewBillInputPurchase::OnNMDblclkList(int row)
{
    if (row < 0 || row >= int(PageInvoices().size()))
        return;
    // The list keeps the keyboard, its choice on the invoice shown last (SelectInvoiceRow).
    const KeyboardReturn keyboardBack;
    auto* dialog = new CDlgBillInputModify(this);
    dialog->m_invoice = PageInvoices()[size_t(row)];
    dialog->m_nMode = CDlgBillInputModify::PurchasePage;
    dialog->m_vecInvoices = PageInvoices();
    dialog->m_strExamineState = m_strExamineState;
    dialog->m_strCollectionType = m_strCollectionType;
    dialog->m_nPage = CurrentPage();
    dialog->m_nPageSize = m_nPageSize;
    dialog->m_pDocument = m_document;
    // exec() runs its own event loop, in which the page's timers can still fire and replace the
    // rows; what follows therefore relies on the invoice id, not on the row clicked.
    const int result = dialog->exec();
    // Read before deleteLater(), and it may differ from the invoice opened, since the dialog can
    // end on another one.
    const int lastShown = dialog->m_invoice.invId;
    dialog->deleteLater();

    // Read again after a cancel too; only an accepted dialog restarts the polling below.
    ShowPageRows(ReadCurrentPage());
    SelectInvoiceRow(lastShown);
    UpdatePageText();
    SyncCheckedInvoices();
    RefreshSelectionFromPage();
    ShowCheckResults(m_curInvoice.linkInfo);
    m_editPage->setText(QString::number(CurrentPage()));
    if (result == QDialog::Accepted)
        SetTimer(kPollTimer, m_nPollInterval);
}
