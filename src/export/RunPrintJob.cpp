#include "export/RunPrintJob.h"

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
    const JobOutcome outcome = runner.Run([&](std::stop_token stop, CDlgProgress& progress) {
        return work(printer, stop, progress, failures);
    });
    failures.Show(QStringLiteral("%1 项未能打印:"));
    return outcome;
}
