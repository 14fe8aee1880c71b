/*
 * Takes one Excel export from an empty workbook to the opened file. The chosen worker is wrapped
 * as a callable and handed to the runner; once Run is back, the GUI thread alone finishes the book
 * and saves it. Each failure to create or save ends the export early through
 * ShowExportWriteFailure.
 */
#include "export/CreateExportWorkbook.h"

#include "export/ExportExcel.h"
#include "export/ExportExcelByRules.h"
#include "export/ExportJob.h"
#include "export/ExportWorkbook.h"

#include "export/ExportWriteFailure.h"
#include "export/OpenExportedFile.h"


// The callable keeps references only, so job, book and failures must live until the run has ended.
ProgressJobRunner::Work ExportExcelThreadProc(const ExportJob& job, ExportWorkbook& book, FailureReporter& failures)
{
    return [&job, &book, &failures](std::stop_token stop, CDlgProgress& progress) {
        return ExportExcel(job, book, stop, progress, failures);
    };
}

ProgressJobRunner::Work ExportExcelByRulesThreadProc(const ExportJob& job, ExportWorkbook& book,
                                                     FailureReporter& failures)
{
    return [&job, &book, &failures](std::stop_token stop, CDlgProgress& progress) {
        return ExportExcelByRules(job, book, stop, progress, failures);
    };
}

JobOutcome CreateExportWorkbook(const ExportJob& job, const QString& strExcelPath, ProgressJobRunner& runner,
                                FailureReporter& failures, const std::vector<TemplateLeftOut>& leftOut)
{
    if (runner.IsBusy())
        return JobOutcome::Stopped;  // one export at a time
    // One flag shapes the workbook and picks the worker, so the two always agree.
    const bool byGoods = job.m_ExportModInfo.isByGoodsExport;
    ExportWorkbook book(strExcelPath, byGoods, failures);
    if (!book.IsCreated())
        return ShowExportWriteFailure(book.errorString());
    const JobOutcome outcome = runner.Run(byGoods ? ExportExcelByRulesThreadProc(job, book, failures)
                                                  : ExportExcelThreadProc(job, book, failures));
    // Run returns once the worker has returned: nothing writes into the book any more.
    book.EndHeader();
    // Added whatever the outcome, so a stopped export lists its left-out invoices too.
    if (!leftOut.empty())
        book.AddLeftOutSheet(leftOut);
    if (!book.Save(strExcelPath))
        return ShowExportWriteFailure(book.errorString());
    if (job.m_bOpenAfterExport)
        OpenExportedFile(strExcelPath);
    return outcome;
}
