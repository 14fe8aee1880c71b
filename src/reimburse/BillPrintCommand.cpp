/*
 * Takes the user's print choice, turns the ticked records into a BillPrintJob, then has
 * RunPrintJob print it through PrintBillPages under a progress dialog. A cancelled choice ends the
 * command before the status text is cleared or a print is started.
 */
#include "reimburse/BillPrintCommand.h"

#include "export/PrintBillPages.h"
#include "foundation/BillInvoiceRules.h"
#include "export/RunPrintJob.h"
#include "reimburse/CDlgReimbursePrint.h"
#include "reimburse/PrintChoiceRecords.h"
#include "shell/CMainFrame.h"
#include "uikit/CDlgProgress.h"

bool RunBillPrintCommand(QWidget* parent, CParvaneSysAgentDoc& document, int bid, std::vector<InvoiceInfo> all,
                         std::vector<InvoiceInfo> shown)
{
    BillPrintJob job;
    {
        // The block ends the choice dialog's life before the progress dialog is created; job
        // carries over what the print needs from it.
        CDlgReimbursePrint choice(parent);
        choice.SetInvoices(std::move(all), std::move(shown));
        if (choice.exec() != QDialog::Accepted)
            return false;
        job.bid = bid;
        job.billTable = choice.m_bBillTable;
        job.detailTable = choice.m_bDetailTable;
        for (const InvoiceInfo& record : choice.m_vecSelected) {
            // CountsInBill is asked first, so a voucher that does not count in the bill goes in as
            // an Attachment.
            const BillRowKind kind = !CountsInBill(record)           ? BillRowKind::Attachment
                                     : printchoice::IsVoucher(record) ? BillRowKind::Voucher
                                                                      : BillRowKind::Invoice;
            job.rows.push_back({record, kind});
        }
    }
    // The print is the page's latest job: words an earlier one left on the status line (an
    // export's end text) no longer tell what was done last.
    if (auto* frame = qobject_cast<CMainFrame*>(parent->window()))
        frame->ClearPageStatusText();
    CDlgProgress progress(parent);
    ProgressJobRunner runner(progress);
    RunPrintJob(QStringLiteral("报销单表"), runner,
                [&](QPrinter& printer, std::stop_token stop, CDlgProgress& dialog, FailureReporter& failures) {
                    return PrintBillPages(job, printer, document, stop, dialog, failures);
                });
    // True tells that the choice was accepted, not how the print went.
    return true;
}
