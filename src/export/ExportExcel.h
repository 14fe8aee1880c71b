#pragma once
// The invoice-detail worker of the Excel export: one row per invoice of the template's types,
// one column per template column, the goods lines folded into the goods columns and one
// "明细列表" text. Runs on the export's worker thread, stops between invoices when asked.

#include "uikit/ProgressJobRunner.h"

class CDlgProgress;
class ExportWorkbook;
class FailureReporter;
struct ExportJob;

// Completed when every invoice was handled, Stopped when the stop was requested.
JobOutcome ExportExcel(const ExportJob& job, ExportWorkbook& book, std::stop_token stop, CDlgProgress& progress,
                       FailureReporter& failures);
