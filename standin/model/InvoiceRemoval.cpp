/*
 * Collects the bills of the given invoices, widens the set of ids to every record of those bills,
 * removes them all, and only then recomputes each bill's stored count and money from the table.
 * The restating has to come last because it counts what is still held.
 */
#include "standin/model/InvoiceRemoval.h"

#include "foundation/AmountToChMoney.h"
#include "standin/model/BillFigures.h"
#include "standin/model/InvoiceKinds.h"
#include "standin/model/TravelBillTotal.h"

#include <QString>

#include <cstdlib>
#include <set>

namespace standin::model {

void RemoveInvoicesWithTheirBills(ModelData& data, const std::vector<int>& invIds)
{
    std::set<int> bills;
    std::set<int> doomed;
    for (int id : invIds) {
        const Invoice* invoice = data.invoices.find(id);
        if (!invoice) continue;
        doomed.insert(id);
        if (invoice->bid != 0) bills.insert(invoice->bid);
    }
    // bills never holds 0, so records that belong to no bill are not swept in here.
    for (const Invoice* invoice : data.invoices.all()) {
        if (bills.count(invoice->bid)) doomed.insert(invoice->invId);
    }
    for (int id : doomed) data.invoices.remove(id);
    for (int bid : bills) {
        if (Bill* bill = data.bills.find(bid)) RestateBillFigures(data, *bill);
    }
}

void RestateBillFigures(ModelData& data, Bill& bill)
{
    const BillFigures figures = FiguresOfBill(data.invoices, bill.bid);
    if (bill.type == kTravelBill && figures.count == 0) bill.billInfo.clear();
    bill.invSum = figures.count;
    bill.totalAcount = bill.type == kTravelBill
                           ? QString::number(TravelBillTotal(data, bill), 'f', 2).toStdString()
                           : figures.total;
    // Made from the stored text, so the words state the same rounded sum as the figure; a bill not
    // yet submitted has none.
    bill.totalAcountCn = bill.state == kNotSubmitted ? std::string()
                                                     : AmountToChMoney(std::atof(bill.totalAcount.c_str())).toStdString();
}

}  // namespace standin::model
