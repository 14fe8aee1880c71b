#pragma once
// The worker of the one-file PDF export: for every invoice of the job, in list order, its
// picture page, its voucher page and one page per attachment, as the job's choices ask, added
// to one document. Runs on the export's worker thread; stops between invoices when asked.

#include "uikit/ProgressJobRunner.h"

class CDlgProgress;
class CParvaneSysAgentDoc;
class FailureReporter;
class HaruDocument;
struct ExportJob;
struct PerInvoiceTally;

// Completed when every invoice was handled, Stopped when the stop was requested (the pages so
// far stay in the document). Vouchers that could not be fetched or read are left out and added
// to failures; tally receives how many of the invoices handled gave a page and why the others
// gave none.
JobOutcome ExportPdf(const ExportJob& job, CParvaneSysAgentDoc& document, HaruDocument& pdf, std::stop_token stop,
                     CDlgProgress& progress, FailureReporter& failures, PerInvoiceTally& tally);
