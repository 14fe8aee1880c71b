// 打印 of the bill form view: the bill's rows read afresh, then the shared bill print command; a
// failed read stops the print.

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
    QString message;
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
        read.code = theWebClient.GetReim(bid, 0, &read.shown, &read.all, &ordering, &read.message);
        return read;
    });
    setEnabled(true);
    // The choice lists the bill's rows and prints its tables from what the service holds: on rows
    // that could not be read, nothing is offered.
    if (rows.code != 0) {
        platform::ShowMessage(QStringLiteral("报销单“%1”未能打印：打印前未能读取报销单的发票：%2")
                                  .arg(m_bill.billName, AnswerFailureText(rows.code, rows.message)),
                              platform::MsgOk | platform::MsgIconError);
        return;
    }
    RunBillPrintCommand(this, *m_document, bid, std::move(rows.all), std::move(rows.shown));
}
