/*
 * Works out how many invoices a bill has and what they add up to, as a text with two decimals. One
 * function scans the invoices for a single bill, the other groups them by bill in one pass; both
 * go through the same row test and the same amount, so their figures agree.
 */
#include "standin/model/BillFigures.h"

#include "foundation/BillInvoiceRules.h"

#include <QString>

#include <cstdlib>

namespace standin::model {

namespace {

// Whether the record is one of its bill's invoices, by the program's own rule: no attachment
// record is, bound to an invoice or not.
bool IsBillRow(const Invoice& invoice)
{
    // A bid of 0 means the invoice is on no bill, so the grouped figures never get an entry for 0.
    return invoice.bid != 0 && CountsInBill(invoice.invoiceType);
}

std::string TotalText(double sum)
{
    return QString::number(sum, 'f', 2).toStdString();
}

}  // namespace

double ReimbursedAmount(const Invoice& invoice)
{
    // atof reads a text that is no number as 0, so such an invoice is counted but adds nothing.
    return std::atof(BillAmountText(invoice.trueAmount, invoice.amountTax).c_str());
}

BillFigures FiguresOfBill(const InvoiceTable& invoices, int bid)
{
    BillFigures figures;
    double sum = 0;
    for (const Invoice* invoice : invoices.all()) {
        if (invoice->bid != bid || !IsBillRow(*invoice)) continue;
        ++figures.count;
        sum += ReimbursedAmount(*invoice);
    }
    figures.total = TotalText(sum);
    return figures;
}

std::map<int, BillFigures> FiguresOfBills(const InvoiceTable& invoices)
{
    std::map<int, std::pair<int, double>> counted;
    for (const Invoice* invoice : invoices.all()) {
        if (!IsBillRow(*invoice)) continue;
        // A bill met for the first time starts at count 0 and sum 0, as the map value-initialises
        // new entries.
        auto& [count, sum] = counted[invoice->bid];
        ++count;
        sum += ReimbursedAmount(*invoice);
    }
    std::map<int, BillFigures> figures;
    for (const auto& [bid, countAndSum] : counted)
        figures[bid] = {countAndSum.first, TotalText(countAndSum.second)};
    return figures;
}

BillFigures FiguresIn(const std::map<int, BillFigures>& figures, int bid)
{
    const auto found = figures.find(bid);
    return found == figures.end() ? BillFigures{} : found->second;
}

}  // namespace standin::model
