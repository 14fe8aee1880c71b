#pragma once
// What a bill's invoices come to: the count and total a bill is submitted with, and which a bill
// still being written shows as they change.

#include "standin/model/Invoices.h"

#include <map>
#include <string>

namespace standin::model {

// The money the invoice adds to its bill, by the program's own rule.
double ReimbursedAmount(const Invoice& invoice);

struct BillFigures {
    int count = 0;
    std::string total = "0.00";
};

// The bill's invoices (its records but the attachment records) and the sum of
// their reimbursed amounts (an invoice without one counts its total with tax).
BillFigures FiguresOfBill(const InvoiceTable& invoices, int bid);
// The same for every bill in one pass over the invoices, for answers that list many bills; a
// bill without rows has no entry, and FiguresIn gives it the figures of an empty bill.
std::map<int, BillFigures> FiguresOfBills(const InvoiceTable& invoices);
BillFigures FiguresIn(const std::map<int, BillFigures>& figures, int bid);

}  // namespace standin::model
