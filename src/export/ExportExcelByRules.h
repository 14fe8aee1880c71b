#pragma once
// The goods-line worker of the Excel export: one row per goods line of every invoice of the
// template's types (one row for an invoice without goods lines), the invoice's columns repeated
// on each, the goods columns from the line, and the deduction figures of the line or ticket;
// goods lines of VAT invoices (types 1 and 10) carry them only when their commodity name holds
// one of the template's rules. Runs on the export's worker thread, stops between invoices.

#include "uikit/ProgressJobRunner.h"

class CDlgProgress;
class ExportWorkbook;
class FailureReporter;
struct ExportJob;

// Completed when every invoice was handled, Stopped when the stop was requested.
JobOutcome ExportExcelByRules(const ExportJob& job, ExportWorkbook& book, std::stop_token stop,
                              CDlgProgress& progress, FailureReporter& failures);
