#pragma once
// The worker of the export of one PDF file per invoice: the invoice's file numbered after its
// place in the list, beside it its voucher and one file per attachment, as the job's choices
// ask; a taken name is settled with the user. Runs on the export's worker thread; stops
// between invoices when asked.

#include "uikit/ProgressJobRunner.h"

#include <QStringList>

class CDlgProgress;
struct PerInvoiceTally;
class CParvaneSysAgentDoc;
class FailureReporter;
struct ExportJob;

// Completed when every invoice was handled; Stopped when the stop was requested or the user
// cancelled a name conflict (the files written so far stay). Every invoice and attachment file
// written is appended to written, for opening; files that could not be made are added to
// failures; tally receives how many invoices gave a file and why the others gave none.
JobOutcome ExportPdfFiles(const ExportJob& job, CParvaneSysAgentDoc& document, std::stop_token stop,
                          CDlgProgress& progress, FailureReporter& failures, QStringList& written,
                          PerInvoiceTally& tally);
