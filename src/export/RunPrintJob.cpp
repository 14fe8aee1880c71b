/*
 * Carries one print job from the choice of printer to the closing messages. The picker sets up the
 * QPrinter, PrintSpool redirects it to a held file, and one lambda given to the runner does both
 * the work and the sending. That lambda reports back through failures and pagesDropped, which are
 * read once Run has returned.
 */
#include "export/RunPrintJob.h"

#include "export/PrintSpool.h"

#include "platform/MessageBox.h"
#include "platform/PrinterPicker.h"
#include "uikit/FailureReporter.h"

#include <QPrinter>

JobOutcome RunPrintJob(const QString& documentName, ProgressJobRunner& runner, const PrintWork& work)
{
    if (runner.IsBusy())
        return JobOutcome::Stopped;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(documentName);
    switch (platform::CurrentPrinterPicker().Pick(printer)) {
    case platform::PrinterChoice::Cancelled:
        return JobOutcome::Stopped;
    case platform::PrinterChoice::NoPrinter:
        platform::ShowMessage(QStringLiteral("请安装PDF相应软件驱动!"), platform::MsgOk | platform::MsgIconError);
        return JobOutcome::Stopped;
    case platform::PrinterChoice::Chosen:
        break;
    }
    FailureReporter failures;
    // Pages drawn before a stop are dropped with the held job, never sent.
    bool pagesDropped = false;
    // Must come after setDocName and Pick: the constructor copies the job name, printer, file and
    // copies before it redirects the output.
    PrintSpool spool(printer);
    const JobOutcome outcome = runner.Run([&](std::stop_token stop, CDlgProgress& progress) {
        const JobOutcome printed = work(printer, stop, progress, failures);
        QString reason;
        if (printed == JobOutcome::Completed && !spool.Send(&reason)) {
            failures.Add(QStringLiteral("打印机"), reason);
            return JobOutcome::Failed;
        }
        // Stays false when the stop came before any page was drawn, so no message appears then.
        pagesDropped = printed == JobOutcome::Stopped && spool.HoldsPages();
        return printed;
    });
    failures.Show(QStringLiteral("%1 项未能打印:"));
    if (pagesDropped)
        platform::ShowMessage(QStringLiteral("打印已停止，已处理的页面没有送到打印机。"),
                              platform::MsgOk | platform::MsgIconInformation);
    return outcome;
}
