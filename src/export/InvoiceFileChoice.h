#pragma once
// Which files of one invoice a save-as or a print takes, as the user ticks them in
// "选择应用项": its own file, its verification voucher and its attachments.

#include "foundation/InvoiceInfo.h"

#include <optional>
#include <vector>

class QWidget;

struct InvoiceFileChoice {
    bool invoice = false;
    bool voucher = false;
    std::vector<bool> attachments;  // by position in the service's attachment list

    // Asks in "选择应用项" over the window; nothing when the user does not confirm.
    static std::optional<InvoiceFileChoice> Ask(QWidget* window, const InvoiceInfo& invoice);

    // The voucher is taken when it is ticked, the invoice has one and the settings set returns
    // vouchers (returnVoucher 1).
    bool TakesVoucher(const InvoiceInfo& invoice) const;
    // The attachment at that position (from 0) is taken when it is ticked or lies beyond the
    // boxes the dialog offered.
    bool TakesAttachment(size_t index) const;
};
