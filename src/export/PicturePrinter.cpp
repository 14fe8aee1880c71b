/*
 * Puts pictures on a printer page by page: each is loaded into m_pPrintImage, drawn into a box
 * that PrintComposer works out from m_page, and released. An invoice begins its page before its
 * picture is read, so an unreadable one leaves a blank page; vouchers and attachments are read
 * first and begin a page only when there is something to draw. All pages start through BeginPage,
 * whose first refusal sets m_failed and turns every later print call into a no-op.
 */
#include "export/PicturePrinter.h"

#include "export/ExportFileFetcher.h"
#include "export/ExportWorkFile.h"

#include "imaging/CRawImage.h"
#include "imaging/DocumentFileCheck.h"
#include "uikit/FailureReporter.h"

#include <QFileInfo>
#include <QPrinter>

namespace {

const QString kNoPicture = QStringLiteral("无法取得图片");

}  // namespace

PicturePrinter::PicturePrinter(QPrinter& printer, const ExportFileFetcher& fetcher, FailureReporter& failures)
    : m_printer(printer), m_fetcher(fetcher), m_failures(failures), m_page(PrintComposer::PageOf(printer))
{
}

PicturePrinter::~PicturePrinter()
{
    // The painter is active only if a first page was begun; without one there is nothing to end.
    if (m_painter.isActive())
        m_painter.end();
}

bool PicturePrinter::BeginPage()
{
    if (m_failed)
        return false;
    // Beginning the painter already provides the first page, so newPage is called only from the
    // second on.
    const bool begun = m_painter.isActive() ? m_printer.newPage() : m_painter.begin(&m_printer);
    if (!begun) {
        // The flag is never cleared, so the printer's refusal is listed once however many pages
        // were still to come.
        m_failed = true;
        m_failures.Add(QStringLiteral("打印机"), QStringLiteral("无法开始打印"));
        return false;
    }
    ++m_pageCount;
    return true;
}

bool PicturePrinter::LoadPrintImage(const ExportWorkFile& file, const QString& caption, const QString& failure)
{
    m_pPrintImage = std::make_unique<CRawImage>();
    if (!file.IsEmpty() && m_pPrintImage->Load(file.Path()) == 0 && !m_pPrintImage->IsEmpty())
        return true;
    m_pPrintImage.reset();
    QString reason = failure;
    // The file is judged only when the caller gave no reason and there is a file to judge;
    // otherwise the general text stands in.
    if (reason.isEmpty() && !file.IsEmpty())
        reason = DocumentFileCheck::RefusalText(DocumentFileCheck::JudgePicture(file.Path()));
    m_failures.Add(caption, reason.isEmpty() ? kNoPicture : reason);
    return false;
}

void PicturePrinter::DrawImageToPrinter(const QRect& box)
{
    if (m_pPrintImage)
        PrintComposer::DrawPicture(m_painter, *m_pPrintImage, box);
}

void PicturePrinter::PrintInvoice(const InvoiceInfo& invoice, OtherInvoiceTypes otherTypes, const QString& caption)
{
    if (m_failed)
        return;
    // Fetched before its page begins: a print stopped during the fetch ends without a blank page.
    const ExportWorkFile picture = m_fetcher.InvoicePicture(invoice);
    if (m_fetcher.Stopped() || !BeginPage())
        return;
    if (LoadPrintImage(picture, caption)) {
        const QRect box = otherTypes == OtherInvoiceTypes::VatPaper
            ? PrintComposer::InvoiceBox(m_page, invoice.invoiceTypeCode)
            : PrintComposer::BillInvoiceBox(m_page, invoice.invoiceTypeCode,
                                            QSize(m_pPrintImage->GetWidth(), m_pPrintImage->GetHeight()),
                                            m_pPrintImage->GetXDpi(), m_pPrintImage->GetYDpi(), picture.IsDrawnPage());
        DrawImageToPrinter(box);
    }
    m_pPrintImage.reset();
}

void PicturePrinter::PrintFetched(const QString& fetchName, const QString& caption, bool wholeArea)
{
    if (m_failed)
        return;
    QString failure;
    const ExportWorkFile picture = m_fetcher.FetchPicture(fetchName, &failure);
    // A fetch ended by the stop is not listed as a failure.
    if (m_fetcher.Stopped())
        return;
    // A picture that cannot be drawn gets no page: it is listed by its file's name and why.
    const QString named = QStringLiteral("%1“%2”").arg(caption, QFileInfo(fetchName).fileName());
    if (!LoadPrintImage(picture, named, failure))
        return;
    if (BeginPage()) {
        // An attachment 800 pixels wide at 200 dpi gets 800 * 600 / 200 = 2400 device pixels on a
        // 600 dpi printer, before any shrinking to the printable area.
        DrawImageToPrinter(wholeArea ? PrintComposer::VoucherBox(m_page)
                                     : PrintComposer::AttachmentBox(
                                           m_page, QSize(m_pPrintImage->GetWidth(), m_pPrintImage->GetHeight()),
                                           m_pPrintImage->GetXDpi(), m_pPrintImage->GetYDpi()));
    }
    m_pPrintImage.reset();
}

void PicturePrinter::PrintVoucher(const QString& serverPath, const QString& caption)
{
    PrintFetched(serverPath, caption, true);
}

void PicturePrinter::PrintAttachment(const QString& serverPath, const QString& caption)
{
    PrintFetched(ExportFileFetcher::FetchName(serverPath), caption, false);
}

void PicturePrinter::PrintWholeArea(const CRawImage& picture)
{
    // BeginPage has to be tested first: with the two conditions swapped, an empty picture would
    // take no page instead of a blank one.
    if (BeginPage() && !picture.IsEmpty())
        picture.Draw(m_painter, 0, 0, m_page.area.width(), m_page.area.height(), true);
}
