/*
 * Keeps a choice of invoices that spans pages, while the list shows one page by row position. The
 * box's click is read first, a walk then gathers the invoices of the pages, and the shown rows are
 * ticked from the result; later ticks are merged back by invId. Nothing is stored here: the choice
 * belongs to the caller. The gathering touches no widget, so it can run on a worker, while the
 * functions that take the list or box belong on the GUI thread.
 */
#include "uikit/AllPagesSelection.h"

#include "foundation/PageWalk.h"
#include "platform/MessageBox.h"
#include "uikit/AcceleratorKeyFilter.h"
#include "uikit/CListCtrlCl.h"

#include <QCheckBox>

#include <algorithm>

namespace uikit {

AllPagesFetch GatherAllPages(std::vector<InvoiceInfo> firstPage, int pageCount,
                             const std::function<std::vector<InvoiceInfo>(int page)>& readPage,
                             const std::stop_token& stop)
{
    PageWalk walk(pageCount);
    AllPagesFetch fetched;
    // On a refused count the first page is dropped too, and only refusedPageCount is filled.
    if (!walk.CountAccepted()) {
        fetched.refusedPageCount = walk.NamedCount();
        return fetched;
    }
    // The ids are read before the move below empties firstPage.
    walk.TakePage(PageWalk::IdsOf(firstPage, &InvoiceInfo::invId));
    fetched.invoices = std::move(firstPage);
    for (int page = 2; page <= walk.LastPage() && !stop.stop_requested(); ++page) {
        std::vector<InvoiceInfo> invoices = readPage(page);
        if (!walk.TakePage(PageWalk::IdsOf(invoices, &InvoiceInfo::invId)))
            break;
        for (InvoiceInfo& invoice : invoices) {
            // A stop within a page keeps the invoices moved so far; the outer condition then ends
            // the walk.
            if (stop.stop_requested())
                break;
            fetched.invoices.push_back(std::move(invoice));
        }
    }
    return fetched;
}

bool BeginAllPagesSelection(QCheckBox& box, CListCtrlCl& list, int total, std::vector<InvoiceInfo>& chosen)
{
    if (!box.isChecked()) {
        for (int row = 0; row < list.GetItemCount(); ++row)
            list.SetCheck(row, false);
        list.SetHeaderCheck(false);
        chosen.clear();
        return false;
    }
    // A total of 2000 passes without a question, 2001 asks. Declining leaves chosen and the row
    // ticks as they were.
    if (total > kAllPagesWarningTotal &&
        platform::ShowMessage(QStringLiteral("数据量偏大,全选操作耗时增加！"),
                              platform::MsgOkCancel | platform::MsgIconInformation) != platform::AnswerOk) {
        box.setChecked(false);
        return false;
    }
    return true;
}

void TickChosenRows(CListCtrlCl& list, const std::vector<InvoiceInfo>& pageInvoices,
                    const std::vector<InvoiceInfo>& chosen)
{
    // Rows without an invoice, or invoices without a row, are skipped when the two lengths differ.
    const int rows = std::min(list.GetItemCount(), static_cast<int>(pageInvoices.size()));
    for (int row = 0; row < rows; ++row) {
        const int invId = pageInvoices[static_cast<size_t>(row)].invId;
        if (std::any_of(chosen.begin(), chosen.end(), [invId](const InvoiceInfo& entry) { return entry.invId == invId; }))
            list.SetCheck(row, true);
    }
}

void TakeTicksIntoChoice(const CListCtrlCl& list, const std::vector<InvoiceInfo>& pageInvoices,
                         std::vector<InvoiceInfo>& chosen)
{
    const int rows = std::min(list.GetItemCount(), static_cast<int>(pageInvoices.size()));
    for (int row = 0; row < rows; ++row) {
        const InvoiceInfo& invoice = pageInvoices[static_cast<size_t>(row)];
        // Searched anew for each row, as push_back and erase below invalidate iterators into
        // chosen.
        const auto entry = std::find_if(chosen.begin(), chosen.end(),
                                        [&invoice](const InvoiceInfo& candidate) { return candidate.invId == invoice.invId; });
        if (list.GetCheck(row)) {
            if (entry == chosen.end())
                chosen.push_back(invoice);
        } else if (entry != chosen.end()) {
            chosen.erase(entry);
        }
    }
}

void InstallAllPagesKey(AcceleratorKeyFilter& keys, QCheckBox& box, CListCtrlCl& list)
{
    // Holds references, so box and list must live as long as the action can run. click() emits
    // clicked, which setChecked() would not.
    keys.SetAction(QKeyCombination(Qt::ControlModifier, Qt::Key_A), [&box, &list] {
        box.click();
        list.setFocus();
    });
}

}  // namespace uikit
