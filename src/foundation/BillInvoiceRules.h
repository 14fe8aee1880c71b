#pragma once
// Which records of a bill count in its 发票张数 and add up to its money: the one rule of the form,
// the invoice list, the printout, the exports and the submission (and of the stand-in service).

#include "foundation/InvoiceInfo.h"

#include <QLatin1String>
#include <QString>

#include <algorithm>
#include <iterator>
#include <vector>

// An attachment record (type 101) is a document of the bill, never one of its invoices, whether
// an invoice binds it or it stands on its own: the bill's invoice list shows it without a number,
// and it counts and adds nothing. Every other record is an invoice of the bill.
inline bool CountsInBill(int invoiceTypeCode)
{
    return invoiceTypeCode != invoicekind::kAttachment;
}
inline bool CountsInBill(const InvoiceInfo& record)
{
    return CountsInBill(record.invoiceTypeCode);
}
// The columns an attachment record's row fills in a bill's invoice list, for author and reviewer
// alike: what the record is and what was decided on it. Every other cell of the row is empty, its
// number too: an attachment is none of the bill's numbered invoices.
inline bool AttachmentRowShows(const QString& columnKey)
{
    static const char* const kShown[] = {"invoiceType", "rejectInfo", "rejectInfoOld", "cause", "reimbursementState"};
    return std::any_of(std::begin(kShown), std::end(kShown),
                       [&columnKey](const char* shown) { return columnKey == QLatin1String(shown); });
}
// The bill's records that count, in their order.
inline std::vector<InvoiceInfo> CountedBillInvoices(std::vector<InvoiceInfo> records)
{
    std::erase_if(records, [](const InvoiceInfo& record) { return !CountsInBill(record); });
    return records;
}
// The money an invoice adds to its bill, as text: the amount reimbursed for it, or its total with
// tax where none was set for it (an invoice the service has not yet given one). Any text type, so
// the stand-in's records follow the same rule.
template <class Text>
const Text& BillAmountText(const Text& trueAmount, const Text& totalWithTax)
{
    return trueAmount.size() == 0 ? totalWithTax : trueAmount;
}
inline QString BillAmountText(const InvoiceInfo& record)
{
    return BillAmountText(record.trueAmount, record.invoiceTexts[InvoiceText::amountTax]);
}
inline int CountedBillInvoiceCount(const std::vector<InvoiceInfo>& records)
{
    return int(std::count_if(records.begin(), records.end(),
                             [](const InvoiceInfo& record) { return CountsInBill(record); }));
}
