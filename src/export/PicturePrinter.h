#pragma once
// The pages of one print job, one picture on each: an invoice at the paper size of its kind
// (its face drawn from the fields when the service has no readable picture of it), a voucher
// stretched over the printable area, an attachment at its physical size, a rendered document
// page over the whole area. Each picture is fetched into a work file of its own and held only
// while its page is drawn, so no earlier picture can stand in for a missing one: a voucher or
// attachment that cannot be had or drawn gets no page and is listed with the failures by its
// file's name and why, in the words the capture and 关联附件 use.
//
// Runs on the print job's worker thread and paints on the printer from there (Qt allows it for
// printers). The job starts with the first page, so a run that prints nothing sends nothing.

#include "export/PrintComposer.h"

#include "foundation/InvoiceInfo.h"

#include <QPainter>
#include <QString>

#include <memory>

class CRawImage;
class ExportFileFetcher;
class ExportWorkFile;
class FailureReporter;
class QPrinter;

class PicturePrinter
{
public:
    // The box of an invoice whose type has no paper size of its own.
    enum class OtherInvoiceTypes {
        VatPaper,      // the VAT invoice's paper
        PhysicalSize,  // the picture's physical size (PrintComposer::BillInvoiceBox)
    };

    PicturePrinter(QPrinter& printer, const ExportFileFetcher& fetcher, FailureReporter& failures);
    // Ends the job's pages (RunPrintJob sends them on only when the job completed).
    ~PicturePrinter();
    PicturePrinter(const PicturePrinter&) = delete;
    PicturePrinter& operator=(const PicturePrinter&) = delete;

    // A page with the invoice; caption names it in the failures.
    void PrintInvoice(const InvoiceInfo& invoice, OtherInvoiceTypes otherTypes, const QString& caption);
    // A page with the voucher of that service path (asked for as it stands).
    void PrintVoucher(const QString& serverPath, const QString& caption);
    // A page with the attachment of that service path (an OFD pair asks for its picture).
    void PrintAttachment(const QString& serverPath, const QString& caption);
    // A page with the picture stretched over the whole printable area, never turned; an empty
    // picture leaves the page blank.
    void PrintWholeArea(const CRawImage& picture);

    // False once the printer refused to start the job; nothing more is printed then.
    bool IsPrinting() const { return !m_failed; }
    int PageCount() const { return m_pageCount; }
    const PrintPage& Page() const { return m_page; }

private:
    // Starts the job with its first page, or a further page.
    bool BeginPage();
    // Reads the picture file into m_pPrintImage; false, and listed under the caption with
    // failure (else why the file does not read), when there is no readable picture.
    bool LoadPrintImage(const ExportWorkFile& file, const QString& caption, const QString& failure = {});
    // Draws m_pPrintImage into the box, turned to the box's orientation; nothing without one.
    void DrawImageToPrinter(const QRect& box);
    // The picture of the service path in a page of its own, in the box the rule gives.
    void PrintFetched(const QString& fetchName, const QString& caption, bool wholeArea);

    QPrinter& m_printer;
    const ExportFileFetcher& m_fetcher;
    FailureReporter& m_failures;
    PrintPage m_page;
    QPainter m_painter;
    int m_pageCount = 0;
    bool m_failed = false;
    // The picture of the page being printed; null between pages.
    std::unique_ptr<CRawImage> m_pPrintImage;
};
