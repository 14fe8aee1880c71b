#pragma once
// The first step of a click on a list page's "所有页全选" box, shared by the pages that offer it.

#include "foundation/InvoiceInfo.h"

#include <vector>

class CListCtrlCl;
class QCheckBox;

namespace uikit {

enum class AllPagesStep {
    Cleared,  // the box was cleared: every row and the header box are unticked
    Refused,  // the user declined the long selection: the box is cleared again
    Select,   // the box is ticked: every page is to be selected
};

// Above this many matches the user is asked first.
inline constexpr int kAllPagesWarningTotal = 2000;

// Reads the box after its click: a cleared box unticks the list; a ticked one over more than
// kAllPagesWarningTotal matches asks "数据量偏大,全选操作耗时增加！" first.
AllPagesStep BeginAllPagesSelection(QCheckBox& box, CListCtrlCl& list, int total);

// Once every page was selected: ticks each row of the shown page (row i shows pageInvoices[i])
// whose invoice is among the chosen ones, matched by invId.
void TickChosenRows(CListCtrlCl& list, const std::vector<InvoiceInfo>& pageInvoices,
                    const std::vector<InvoiceInfo>& chosen);

}  // namespace uikit
