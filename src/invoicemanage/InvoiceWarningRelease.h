#pragma once
// 忽略 of the invoice dialogs: the service releases the warning of one invoice and answers its new
// check results.

#include "foundation/InvoiceInfo.h"

#include <optional>
#include <vector>

class QWidget;

enum class WarningReleaseOf {
    BillInvoice,      // an invoice of a reimbursement bill
    PurchaseInvoice,  // an invoice of the purchase page
};

// Asks the service off the GUI thread, `dialog` disabled meanwhile, to release the warning of the
// signed-in user's invoice `invId`. Gives the new check results, or nothing when the service
// refused (its failure is shown in an error box) or the dialog was closed while it waited.
std::optional<std::vector<CheckInfo>> ReleaseInvoiceWarning(QWidget& dialog, WarningReleaseOf kind, int invId);
