// 打印 of the bill form view: the bill's rows read afresh, then the shared bill print command.

#include "reimburse/CViewExpenseShowTable.h"

#include "foundation/AnswerFailureText.h"
#include "platform/MessageBox.h"
#include "reimburse/BillPrintCommand.h"
#include "shell/RunWithoutFreezing.h"
#include "webservice/CWebServiceClient.h"
#include "webservice/InvoiceSortRules.h"

namespace {

struct BillRows
{
    int code = 0;
    std::vector<InvoiceInfo> shown;
    std::vector<InvoiceInfo> all;
};

}  // namespace

void CViewExpenseShowTable::PrintBill()
{
    if (!m_document || m_bill.bid == 0)
        return;
    const int bid = m_bill.bid;
    const InvoiceOrdering ordering = theInvoiceSortRules.ForJob();
    setEnabled(false);
    BillRows rows = RunWithoutFreezing<BillRows>(*m_busySign, [bid, ordering] {
        BillRows read;
        read.code = theWebClient.GetReim(bid, 0, &read.shown, &read.all, &ordering);
        return read;
    });
    setEnabled(true);
    // The choice still offers the bill's tables when its rows cannot be read.
    if (rows.code != 0)
        platform::ShowMessage(AnswerFailureText(rows.code, QString()), platform::MsgOk | platform::MsgIconError);
    RunBillPrintCommand(this, *m_document, bid, std::move(rows.all), std::move(rows.shown));
}
