#pragma once
// The print-out of a reimbursement bill: first the bill table (page 1 of the PDF the service
// renders of the bill) and its detail table (the pages after it), each stretched over the
// printable area, then one page per row ticked in the print choice, in list order: an
// attachment at its physical size, a verification voucher over the area, an invoice at the
// paper size of its kind (a kind without one at its picture's physical size). Worker thread of
// the print job; the bill's PDF is fetched before the job starts, so a run that has nothing to
// print sends nothing to the printer.

#include "uikit/ProgressJobRunner.h"

#include "foundation/InvoiceInfo.h"

#include <QString>

#include <stop_token>
#include <vector>

class CDlgProgress;
class CParvaneSysAgentDoc;
class FailureReporter;
class QPrinter;

// What a ticked row of the choice stands for.
enum class BillRowKind { Invoice, Voucher, Attachment };

struct BillPrintRow
{
    InvoiceInfo record;  // a voucher row carries the voucher's service path as its picture
    BillRowKind kind = BillRowKind::Invoice;
};

struct BillPrintJob
{
    int bid = 0;
    bool billTable = false;    // 报销单表
    bool detailTable = false;  // 报销单明细表
    std::vector<BillPrintRow> rows;  // the ticked rows of the choice, in list order
};
// Bill pages are rendered at the printer's resolution up to this, the resolution every other road
// draws a page at, within the same CPU time: a page is printed as it is shown, and refused here
// where it is refused there. They are stretched over the printable area anyway.
constexpr double kMaxBillPageDpi = 300.0;

// The name the bill's PDF is downloaded by from the path the service answers: its text up to
// the first "#" ("a.pdf#b.pdf" is a.pdf).
QString BillPdfServerName(const QString& answeredPath);

// Completed when every page was printed, Stopped when the stop came between two pages
// (RunPrintJob then sends none of the pages so far), Failed when the printer refused the job. A refused rendering
// request shows the service's failure text; pages that could not be had are listed in failures.
// A bill's PDF with a damaged picture on any page, or a page asking for more drawing than its
// file can hold, prints none of its pages and is listed by its file name.
JobOutcome PrintBillPages(const BillPrintJob& job, QPrinter& printer, CParvaneSysAgentDoc& document,
                          std::stop_token stop, CDlgProgress& progress, FailureReporter& failures);
