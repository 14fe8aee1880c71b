#pragma once
// What a bill's invoices come to: the count and total a bill is submitted with, and which a bill
// still being written shows as they change.

#include "standin/model/Invoices.h"

#include <string>

namespace standin::model {

struct BillFigures {
    int count = 0;
    std::string total = "0.00";
};

// The rows of the bill's invoice list (a bound attachment is no row of its own) and the sum of
// their reimbursed amounts (an invoice without one counts its total with tax).
BillFigures FiguresOfBill(const InvoiceTable& invoices, int bid);

}  // namespace standin::model
