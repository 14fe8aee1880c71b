/*
 * Runs the three file exports of a job: one PDF for everything, one PDF per invoice, or image
 * files. Each Create function refuses a busy runner, hands its worker a callable bound to local
 * result variables, and reads those variables only after Run has returned. The single PDF differs
 * in that its document is built in memory and saved by the worker, so the GUI thread only reports
 * the result and opens the file.
 */
#include "export/CreateFileExports.h"

#include "export/ExportImages.h"
#include "export/ExportJob.h"
#include "export/ExportPdf.h"
#include "export/ExportPdfFiles.h"
#include "export/ExportWriteFailure.h"
#include "export/HaruDocument.h"
#include "export/OpenExportedFile.h"
#include "export/PerInvoiceExport.h"

#include "platform/FreedMemory.h"

// Making the pages and saving them are one piece of work. The outcome is that of the page run
// alone; a failed save shows only in save.written and save.reason, which the caller must check as
// well.
ProgressJobRunner::Work ExportPdfThreadProc(const ExportJob& job, CParvaneSysAgentDoc& document, HaruDocument& pdf,
                                            FailureReporter& failures, PdfFileSave& save, PerInvoiceTally& tally)
{
    return [&job, &document, &pdf, &failures, &save, &tally](std::stop_token stop, CDlgProgress& progress) {
        const JobOutcome outcome = ExportPdf(job, document, pdf, stop, progress, failures, tally);
        save.hadPages = pdf.PageCount() > 0;
        if (save.hadPages)
            save.written = pdf.SaveTo(job.m_strExportPdfPath, &save.reason);
        return outcome;
    };
}

ProgressJobRunner::Work ExportPdfFilesThreadProc(const ExportJob& job, CParvaneSysAgentDoc& document,
                                                 FailureReporter& failures, QStringList& written,
                                                 PerInvoiceTally& tally)
{
    return [&job, &document, &failures, &written, &tally](std::stop_token stop, CDlgProgress& progress) {
        return ExportPdfFiles(job, document, stop, progress, failures, written, tally);
    };
}

ProgressJobRunner::Work ExportImagesThreadProc(const ExportJob& job, CParvaneSysAgentDoc& document,
                                               FailureReporter& failures, QString& first, PerInvoiceTally& tally)
{
    return [&job, &document, &failures, &first, &tally](std::stop_token stop, CDlgProgress& progress) {
        return ExportImages(job, document, stop, progress, failures, first, tally);
    };
}

JobOutcome CreateExportPdf(const ExportJob& job, CParvaneSysAgentDoc& document, ProgressJobRunner& runner,
                           FailureReporter& failures, PerInvoiceTally& tally)
{
    if (runner.IsBusy())
        return JobOutcome::Stopped;  // one export at a time
    // Declared outside the block below because it is read after the document has been destroyed.
    PdfFileSave save;
    JobOutcome outcome = JobOutcome::Failed;
    {
        // The block ends the document's life before ReturnFreedMemory is called; with the document
        // still alive, its pictures could not be given back.
        HaruDocument pdf;
        if (!pdf.IsValid())
            return ShowExportWriteFailure(QStringLiteral("PDF文档无法创建"));
        outcome = runner.Run(ExportPdfThreadProc(job, document, pdf, failures, save, tally));
    }
    // The document held every page's picture until here.
    platform::ReturnFreedMemory();
    // Run returns once the worker has returned: save holds what it did.
    // Nothing written: the end text names each invoice with why it gave no page.
    if (!save.hadPages)
        return outcome;
    if (!save.written)
        return ShowExportWriteFailure(save.reason);
    // Reached after a cancel as well: the file with the pages so far is opened, and Stopped is
    // still returned.
    if (job.m_bOpenAfterExport)
        OpenExportedFile(job.m_strExportPdfPath);
    return outcome;
}

JobOutcome CreateExportPdfFiles(const ExportJob& job, CParvaneSysAgentDoc& document, ProgressJobRunner& runner,
                                FailureReporter& failures, PerInvoiceTally& tally)
{
    if (runner.IsBusy())
        return JobOutcome::Stopped;
    QStringList written;
    const JobOutcome outcome = runner.Run(ExportPdfFilesThreadProc(job, document, failures, written, tally));
    // The outcome is not asked, so files finished before a cancel are opened too, unlike in
    // CreateExportImages.
    if (job.m_bOpenAfterExport)
        for (const QString& file : written)
            if (!OpenExportedFile(file))
                break;  // one box is enough: the next files are of the same kind
    return outcome;
}

JobOutcome CreateExportImages(const ExportJob& job, CParvaneSysAgentDoc& document, ProgressJobRunner& runner,
                              FailureReporter& failures, PerInvoiceTally& tally)
{
    if (runner.IsBusy())
        return JobOutcome::Stopped;
    QString first;
    const JobOutcome outcome = runner.Run(ExportImagesThreadProc(job, document, failures, first, tally));
    // Three conditions must hold: the job asks, the run was not cut short, and the worker named a
    // file. An empty path means there is nothing to open.
    if (job.m_bOpenAfterExport && outcome == JobOutcome::Completed && !first.isEmpty())
        OpenExportedFile(first);
    return outcome;
}
