/*
 * Runs the tick dialog for one invoice and turns the ticks into a value that later answers, file
 * by file, what is taken.
 */
#include "export/InvoiceFileChoice.h"

#include "export/CDlgBillManageModifySelect.h"
#include "foundation/CGlobalConfig.h"

std::optional<InvoiceFileChoice> InvoiceFileChoice::Ask(QWidget* window, const InvoiceInfo& invoice)
{
    CDlgBillManageModifySelect dialog(window);
    dialog.m_invoice = invoice;
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    InvoiceFileChoice choice;
    dialog.GetSelection(&choice.invoice, &choice.voucher, &choice.attachments);
    return choice;
}

bool InvoiceFileChoice::TakesVoucher(const InvoiceInfo& invoice) const
{
    return voucher && !invoice.voucherPath.isEmpty() && theConfig.m_InvoiceSetups.returnVoucher == 1;
}

bool InvoiceFileChoice::TakesAttachment(size_t index) const
{
    // With two boxes, index 1 follows its tick and index 2 is taken; the size test comes first
    // because it guards the subscript.
    return index >= attachments.size() || attachments[index];
}
