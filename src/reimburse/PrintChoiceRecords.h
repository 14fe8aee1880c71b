#pragma once
// The records a bill's print choice lists: the bill's invoices and attachments with a voucher
// record after each invoice that has a verification voucher, their categories (attachments,
// electronic invoices, vouchers) and the texts of their cells.

#include "foundation/InvoiceInfo.h"

#include <QString>
#include <vector>

namespace printchoice {

// Type text of the voucher records.
QString VoucherTypeText();

// invoiceType 10 whose picture path names a PDF or OFD file.
bool IsElectronicInvoice(const InvoiceInfo& record);
// A voucher record made by WithVoucherRecords.
bool IsVoucher(const InvoiceInfo& record);

// The record standing for the voucher of an invoice: its number, code and fields, the voucher's
// path as picture, the voucher type text; everything else empty.
InvoiceInfo VoucherRecordOf(const InvoiceInfo& invoice);

// The bill's records with each invoice's voucher record directly after it.
std::vector<InvoiceInfo> WithVoucherRecords(std::vector<InvoiceInfo> records);

// The text of a cell of the column with that key for the record in that row (0-based): an
// attachment shows no number, state, amounts, fee type, collection type nor plain field values,
// but its cause, rejection, bill state and goods summaries; goods keys are summarised.
QString CellText(const InvoiceInfo& record, const QString& key, int row);

}  // namespace printchoice
