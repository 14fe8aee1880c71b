#pragma once
// How the invoice list under review drives its invoice review dialog: the modeless window in
// which the reviewer looks at one invoice of the bill after the other and decides on each. The
// list owns one such dialog for as long as it lives, shows it on an invoice and hides it; the
// dialog writes its decisions into the list's records (CViewExpenseManageList::Records), redraws
// the row and moves on (FillRow, SelectNextPending), and tells the list when it closed
// (ReviewDialogClosed). Tests put a recording double in its place.

#include "foundation/InvoiceInfo.h"

#include <vector>

class InvoiceReviewDialog
{
public:
    virtual ~InvoiceReviewDialog() = default;

    // Shows the record in the dialog: `number` counts from 1 among `count` records of the bill;
    // `allRecords` are every record of the bill, attachment records included.
    virtual void ShowInvoice(const InvoiceInfo& record, int number, int count,
                             const std::vector<InvoiceInfo>& allRecords) = 0;
    // Browse review starts: the dialog steps through the invoices and forgets earlier changes.
    virtual void BeginBrowseReview() = 0;
    // Shows the dialog where it stands, on top of the other windows, without moving it.
    virtual void ShowOnTop() = 0;
    virtual void HideDialog() = 0;
    // Whether the dialog stays above every other window (while the program is active).
    virtual void SetTopmost(bool topmost) = 0;
};
