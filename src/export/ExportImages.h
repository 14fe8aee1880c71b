#pragma once
// The worker of the export of one image file per invoice: the invoice's picture numbered after
// its place in the list, beside it its voucher picture and one file per attachment, as the
// job's choices ask; a taken name is settled with the user. Runs on the export's worker thread;
// stops between invoices when asked.

#include "uikit/ProgressJobRunner.h"

#include <QString>

class CDlgProgress;
struct PerInvoiceTally;
class CParvaneSysAgentDoc;
class FailureReporter;
struct ExportJob;

// Completed when every invoice was handled; Stopped when the stop was requested or the user
// cancelled a name conflict (the files written so far stay). first receives the file to open
// at the end: the first invoice's voucher picture when one was written, else its picture;
// empty when neither was. Files that could not be made are added to failures; tally receives
// how many invoices gave a file and why the others gave none.
JobOutcome ExportImages(const ExportJob& job, CParvaneSysAgentDoc& document, std::stop_token stop,
                        CDlgProgress& progress, FailureReporter& failures, QString& first, PerInvoiceTally& tally);
