#pragma once
// The print-out of the invoices ticked on the management page: for each invoice, as chosen, a
// page with the invoice at the paper size of its kind (an unlisted kind on the VAT paper), a
// page with its verification voucher and a page per attachment. Worker thread of the print job.

#include "uikit/ProgressJobRunner.h"

#include "foundation/InvoiceInfo.h"

#include <stop_token>
#include <vector>

class CDlgProgress;
class CParvaneSysAgentDoc;
class FailureReporter;
class QPrinter;

// What the choice dialog ("发票", "附件", "凭证") asked for.
struct InvoicePrintChoice
{
    bool invoice = false;
    bool annex = false;
    bool voucher = false;
};

// Vouchers print only when the settings set returns them (returnVoucher 1). Completed when
// every invoice was printed, Stopped when the stop came between two pages (RunPrintJob then
// sends none of the pages so far), Failed when the printer refused the job.
JobOutcome PrintInvoicePages(const std::vector<InvoiceInfo>& invoices, const InvoicePrintChoice& choice,
                             int returnVoucher, QPrinter& printer, CParvaneSysAgentDoc& document, std::stop_token stop,
                             CDlgProgress& progress, FailureReporter& failures);
