// Printing of the ticked invoices: the choice of what to print, the printer, then the pages on
// the page's progress runner.

#include "invoicemanage/CViewBillManage.h"

#include "export/CDlgBillManagePrint.h"
#include "export/PrintInvoicePages.h"
#include "export/RunPrintJob.h"
#include "foundation/CGlobalConfig.h"
#include "platform/MessageBox.h"
#include "shell/ReverifyCount.h"

void CViewBillManage::PrintInvoices()
{
    if (theReverifyCount > 0) {
        platform::ShowMessage(QStringLiteral("当前正在进行重审操作,请稍等!"), platform::MsgOk | platform::MsgIconError);
        return;
    }
    if (Selection().empty()) {
        platform::ShowMessage(QStringLiteral("请选择打印数据!"), platform::MsgOk | platform::MsgIconError);
        return;
    }
    CDlgBillManagePrint choiceDialog(this);
    choiceDialog.SetCaption(QStringLiteral("打印选择项界面"));
    choiceDialog.SetButtonText(QStringLiteral("打  印"));
    if (choiceDialog.exec() != QDialog::Accepted || !m_document)
        return;
    const InvoicePrintChoice choice{choiceDialog.m_bInvoice, choiceDialog.m_bAnnex, choiceDialog.m_bVoucher};
    // The worker prints what was ticked now, whatever the page does meanwhile.
    const std::vector<InvoiceInfo> invoices = Selection();
    const int returnVoucher = theConfig.m_InvoiceSetups.returnVoucher;
    CParvaneSysAgentDoc& document = *m_document;
    RunPrintJob(QStringLiteral("Invoice"), *m_progressJobs,
                [&](QPrinter& printer, std::stop_token stop, CDlgProgress& progress, FailureReporter& failures) {
                    return PrintInvoicePages(invoices, choice, returnVoucher, printer, document, stop, progress,
                                             failures);
                });
}
