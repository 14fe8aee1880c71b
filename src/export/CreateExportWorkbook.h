#pragma once
// The Excel export of a job: a new workbook with its data sheet, filled by the invoice-detail
// worker (ExportExcel) or, for a goods-line template, the goods-line worker
// (ExportExcelByRules) on the runner's worker thread while its progress dialog runs; saved once
// the worker has returned (also after a cancel, with the rows written so far) and then opened
// with the desktop's program when the job asks. GUI thread.

#include "export/ExportTemplateFilter.h"
#include "uikit/ProgressJobRunner.h"

#include <QString>

class ExportWorkbook;
class FailureReporter;
struct ExportJob;

// The work of the runner for each worker.
ProgressJobRunner::Work ExportExcelThreadProc(const ExportJob& job, ExportWorkbook& book, FailureReporter& failures);
ProgressJobRunner::Work ExportExcelByRulesThreadProc(const ExportJob& job, ExportWorkbook& book,
                                                     FailureReporter& failures);

// Completed, or Stopped after a cancel; a workbook that cannot be made or written shows
// "导出文件写入失败: %1" and counts as Stopped, and nothing is opened. Items that could not be
// written whole are added to failures; the caller shows them after its result.
// strExcelPath: .xlsx when it ends in ".xlsx" in any letter case, else the legacy .xls.
// leftOut: the chosen invoices the template left out; when there are any, the workbook lists
// them, each with why, on a sheet of its own after the data (ExportWorkbook::kLeftOutSheet).
JobOutcome CreateExportWorkbook(const ExportJob& job, const QString& strExcelPath, ProgressJobRunner& runner,
                                FailureReporter& failures, const std::vector<TemplateLeftOut>& leftOut = {});
