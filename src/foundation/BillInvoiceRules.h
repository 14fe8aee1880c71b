#pragma once
// Which records of a bill count in its 发票张数 and add up to its money: the one rule of the form,
// the invoice list, the printout, the exports and the submission (and of the stand-in service).

#include "foundation/InvoiceInfo.h"

#include <algorithm>
#include <vector>

// An attachment record (type 101) is a document of the bill, never one of its invoices, whether
// an invoice binds it or it stands on its own: the bill's invoice list shows it without a number,
// and it counts and adds nothing. Every other record is an invoice of the bill.
inline bool CountsInBill(int invoiceTypeCode)
{
    return invoiceTypeCode != kAttachmentInvoiceTypeCode;
}
inline bool CountsInBill(const InvoiceInfo& record)
{
    return CountsInBill(record.invoiceTypeCode);
}
// The bill's records that count, in their order.
inline std::vector<InvoiceInfo> CountedBillInvoices(std::vector<InvoiceInfo> records)
{
    std::erase_if(records, [](const InvoiceInfo& record) { return !CountsInBill(record); });
    return records;
}
inline int CountedBillInvoiceCount(const std::vector<InvoiceInfo>& records)
{
    return int(std::count_if(records.begin(), records.end(),
                             [](const InvoiceInfo& record) { return CountsInBill(record); }));
}
