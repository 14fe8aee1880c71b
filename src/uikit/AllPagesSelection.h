#pragma once
// The chosen invoices of the list pages that offer "所有页全选": the first step of a click on
// that box, and the ticks of the shown page kept in line with the choice both ways.

#include "foundation/InvoiceInfo.h"

#include <functional>
#include <stop_token>
#include <vector>

class AcceleratorKeyFilter;
class CListCtrlCl;
class QCheckBox;

namespace uikit {

// Above this many matches the user is asked first.
inline constexpr int kAllPagesWarningTotal = 2000;

// Reads the box after its click. True when every page is to be selected: the box is ticked and,
// over more than kAllPagesWarningTotal matches, the user agreed to "数据量偏大,全选操作耗时增加！"
// (declining clears the box again). A cleared box unticks the list's rows and header box and
// empties the chosen invoices.
bool BeginAllPagesSelection(QCheckBox& box, CListCtrlCl& list, int total, std::vector<InvoiceInfo>& chosen);

// What a worker gathering every page hands back to its page.
struct AllPagesFetch
{
    std::vector<InvoiceInfo> invoices;
    // The page count the first answer named when the walk refused it (nothing was gathered
    // then); 0 when none was refused.
    int refusedPageCount = 0;
};

// Once every page was selected, or when a list puts its ticks back on their invoices after a
// re-read: ticks each row of the shown page (row i shows pageInvoices[i]) whose invoice is among
// the chosen ones, matched by invId. Other rows are left as they are.
void TickChosenRows(CListCtrlCl& list, const std::vector<InvoiceInfo>& pageInvoices,
                    const std::vector<InvoiceInfo>& chosen);

// Takes the ticks of the shown page (row i shows pageInvoices[i]) into the chosen invoices: a
// ticked row's invoice joins unless one with its invId is there already; an unticked row's
// invoice leaves (the first entry with its invId).
void TakeTicksIntoChoice(const CListCtrlCl& list, const std::vector<InvoiceInfo>& pageInvoices,
                         std::vector<InvoiceInfo>& chosen);

// The worker's walk through every page of the query, page 1 read already: as far as its page
// count goes (an absurd count reads no further, an empty or repeated page ends the walk), each
// further page read by readPage, every invoice kept until the stop (the waiting dialog's ESC,
// looked at between pages and between invoices). Returns what was read by then, or, when the first answer
// named a page count beyond reason, that count refused and nothing gathered.
AllPagesFetch GatherAllPages(std::vector<InvoiceInfo> firstPage, int pageCount,
                             const std::function<std::vector<InvoiceInfo>(int page)>& readPage,
                             const std::stop_token& stop);

// Ctrl+A flips the box as a click would, then the list takes the focus.
void InstallAllPagesKey(AcceleratorKeyFilter& keys, QCheckBox& box, CListCtrlCl& list);

}  // namespace uikit
