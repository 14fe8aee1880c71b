#include "standin/model/BillFigures.h"

#include <QString>

#include <cstdlib>

namespace standin::model {

BillFigures FiguresOfBill(const InvoiceTable& invoices, int bid)
{
    BillFigures figures;
    double sum = 0;
    for (const Invoice* invoice : invoices.all()) {
        if (invoice->bid != bid || bid == 0) continue;
        if (invoice->invoiceType == kAttachmentType && !invoice->annexid.empty()) continue;
        ++figures.count;
        const std::string& amount = invoice->trueAmount.empty() ? invoice->amountTax : invoice->trueAmount;
        sum += std::atof(amount.c_str());
    }
    figures.total = QString::number(sum, 'f', 2).toStdString();
    return figures;
}

}  // namespace standin::model
