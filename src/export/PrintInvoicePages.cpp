/*
 * Prints the list in order through one PicturePrinter: for each invoice its own picture, then its
 * voucher, then its attachments. The go lambda is asked before each page, so a stop request or a
 * printer that has ceased printing ends the loop between two pages. The outcome rests on the
 * printer's state first and on the number of finished invoices second; an empty list counts as
 * Completed.
 */
#include "export/PrintInvoicePages.h"

#include "export/ExportFileFetcher.h"
#include "export/ExportProgress.h"
#include "export/PicturePrinter.h"

#include <QPrinter>

namespace {

// How the failures name an invoice: its number, else its place in the list.
QString InvoiceCaption(const InvoiceInfo& invoice, int index)
{
    const QString& number = invoice.invoiceTexts[InvoiceText::invoiceNumber];
    // index counts from 0, so the first invoice without a number is called 第1张发票.
    return number.isEmpty() ? QStringLiteral("第%1张发票").arg(index + 1) : QStringLiteral("发票%1").arg(number);
}

}  // namespace

JobOutcome PrintInvoicePages(const std::vector<InvoiceInfo>& invoices, const InvoicePrintChoice& choice,
                             int returnVoucher, QPrinter& printer, CParvaneSysAgentDoc& document, std::stop_token stop,
                             CDlgProgress& progress, FailureReporter& failures)
{
    const int count = int(invoices.size());
    StartExportProgress(progress, count, QStringLiteral("打印:"));
    const ExportFileFetcher fetcher(document, stop);
    PicturePrinter pages(printer, fetcher, failures);
    auto go = [&] { return !stop.stop_requested() && pages.IsPrinting(); };
    int done = 0;
    for (int i = 0; i < count; ++i) {
        const InvoiceInfo& invoice = invoices[size_t(i)];
        const QString caption = InvoiceCaption(invoice, i);
        if (choice.invoice) {
            if (!go())
                break;
            pages.PrintInvoice(invoice, PicturePrinter::OtherInvoiceTypes::VatPaper, caption);
        }
        if (choice.voucher && returnVoucher == 1 && !invoice.voucherPath.isEmpty()) {
            if (!go())
                break;
            pages.PrintVoucher(invoice.voucherPath, caption + QStringLiteral(" 查验凭证"));
        }
        // A false go() here merely skips the attachments; the check after this block leaves the
        // loop before the invoice is counted.
        if (choice.annex && !invoice.annexid.isEmpty() && go()) {
            const std::vector<QString> attachments = fetcher.AttachmentPaths(invoice);
            for (size_t k = 0; k < attachments.size() && go(); ++k)
                pages.PrintAttachment(attachments[k], caption + QStringLiteral(" 附件%1").arg(k + 1));
        }
        if (!go())
            break;
        // Counts whole invoices: a stop during the third of five leaves done at 2, which gives
        // Stopped.
        done = i + 1;
        StepExportProgress(progress, done, count);
    }
    // Asked before the count, because a printer failure also leaves done short and would otherwise
    // pass for a stop.
    if (!pages.IsPrinting())
        return JobOutcome::Failed;
    return done == count ? JobOutcome::Completed : JobOutcome::Stopped;
}
