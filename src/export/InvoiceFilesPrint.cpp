/*
 * Prints the files of one invoice in three stages: the ticks and the printer are settled first, a
 * worker then gathers the pictures into work files, and the calling thread paints them page by
 * page. PrintPictures carries the results from the worker to the painting. The print image is
 * shared with the caller's drawing callback, so it is loaded before each call and reset
 * afterwards. The work files are removed once painting has ended.
 */
#include "export/InvoiceFilesPrint.h"

#include "export/ExportFileFetcher.h"
#include "export/InvoiceFileChoice.h"
#include "export/PrintComposer.h"
#include "imaging/CRawImage.h"
#include "imaging/ImageFetcher.h"
#include "imaging/PdfPageChild.h"
#include "invoiceface/InvoiceImageMaker.h"
#include "platform/MessageBox.h"
#include "platform/PrinterPicker.h"
#include "shell/RunWithoutFreezing.h"
#include "uikit/FailureReporter.h"
#include "webservice/CWebServiceClient.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPrinter>
#include <QWidget>

#include <optional>

namespace {

const QString kNoPicture = QStringLiteral("无法取得图片");

// The pictures of one print-out, each in a file of its own.
struct PrintPictures {
    QString invoice;  // the scan, or the face drawn from the fields
    std::optional<ImageFetcher::Result> voucher;
    std::vector<std::pair<QString, ImageFetcher::Result>> attachments;  // caption, picture
    // Stays 0 when no attachment list is asked for, so Run shows annexMsg only after a request
    // that returned another code.
    int annexCode = 0;
    QString annexMsg;

    void Remove() const
    {
        QFile::remove(invoice);
        if (voucher) ImageFetcher::Discard(*voucher);
        for (const auto& [caption, picture] : attachments) ImageFetcher::Discard(picture);
    }
};

// The invoice's scan when it has one that can be fetched and read, else its face.
QString InvoicePicture(const InvoiceInfo& invoice, PdfPageChild& pages)
{
    if (ExportFileFetcher::HasStoredPicture(invoice.collectionTypeCode)) {
        const ImageFetcher::Result scan = ImageFetcher::Fetch(invoice.imgPath, ImageFetcher::NameRule::CutOfdPair, pages);
        // A fetched file in which Qt recognises no picture counts as no scan: it is discarded and
        // the face is drawn instead.
        if (scan.ok && QImageReader(scan.path).canRead()) return scan.path;
        ImageFetcher::Discard(scan);
    }
    return MakeInvoiceImage(ImageFetcher::NewWorkFile(QStringLiteral("jpg")), invoice, 300);
}

// Fetches what the print-out needs; runs on a worker. The invoice picture is made whether or
// not the invoice is ticked.
PrintPictures FetchPictures(const InvoiceInfo& invoice, const InvoiceFileChoice& choice, bool withVoucher,
                            bool withAttachments)
{
    PrintPictures result;
    // The print-out's one page helper draws the pages of all its PDFs, as an export's job does.
    PdfPageChild pages;
    result.invoice = InvoicePicture(invoice, pages);
    if (withVoucher) result.voucher = ImageFetcher::Fetch(invoice.voucherPath, ImageFetcher::NameRule::Whole, pages);
    if (!withAttachments) return result;
    std::vector<QString> serverNames;
    std::vector<QString> fileNames;
    // A nonzero code does not end the function: whatever names came back are still fetched, and
    // Run shows the message.
    result.annexCode = theWebClient.SelAnnexReimb(invoice.annexid, serverNames, fileNames, result.annexMsg, 0);
    for (size_t i = 0; i < serverNames.size(); ++i) {
        if (!choice.TakesAttachment(i)) continue;
        // The number is the place in the service's list, not among the ticked ones: with the
        // second of three unticked, the captions are 附件1 and 附件3.
        result.attachments.emplace_back(QStringLiteral("附件%1").arg(i + 1),
                                        ImageFetcher::Fetch(serverNames[i], ImageFetcher::NameRule::CutOfdPair, pages));
    }
    return result;
}

}  // namespace

void InvoiceFilesPrint::Run(QWidget* window, const InvoiceInfo& invoice, bool withAttachments,
                            std::unique_ptr<CRawImage>& printImage, const DrawPrintImage& drawPrintImage)
{
    const std::optional<InvoiceFileChoice> choice = InvoiceFileChoice::Ask(window, invoice);
    if (!choice) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Invoice"));
    switch (platform::CurrentPrinterPicker().Pick(printer)) {
    case platform::PrinterChoice::Cancelled: return;
    case platform::PrinterChoice::NoPrinter:
        platform::ShowMessage(QStringLiteral("请安装PDF相应软件驱动!"), platform::MsgIconError);
        return;
    case platform::PrinterChoice::Chosen: break;
    }

    const bool withVoucher = choice->TakesVoucher(invoice);
    withAttachments = withAttachments && !invoice.annexid.isEmpty();
    // A disabled widget takes no mouse or keyboard input, so no second print can be started from
    // it during the wait.
    if (window) window->setEnabled(false);
    const PrintPictures pictures = RunWithoutFreezing<PrintPictures>(
        [invoice, choice = *choice, withVoucher, withAttachments] {
            return FetchPictures(invoice, choice, withVoucher, withAttachments);
        });
    if (window) window->setEnabled(true);
    if (pictures.annexCode != 0) platform::ShowMessage(pictures.annexMsg, platform::MsgIconError);

    FailureReporter failures;
    const PrintPage page = PrintComposer::PageOf(printer);
    QPainter painter;
    // Begins the print job with the first page and adds a page on later calls; when no file is to
    // be printed, the painter is not begun and no job starts.
    auto startPage = [&] { return painter.isActive() ? printer.newPage() : painter.begin(&printer); };
    // Loads the picture for the page; a picture that cannot be had leaves the page blank.
    auto loadPicture = [&](const QString& caption, const QString& path) {
        printImage = std::make_unique<CRawImage>();
        // Load gives 0 on success. A failed image is dropped, and the null pointer then tells the
        // caller to draw nothing.
        if (path.isEmpty() || printImage->Load(path) != 0) {
            printImage.reset();
            failures.Add(caption, kNoPicture);
        }
        return printImage != nullptr;
    };
    // Turns a failed fetch into an empty path, which loadPicture lists as a failure without trying
    // to load it.
    auto fetched = [](const ImageFetcher::Result& picture) { return picture.ok ? picture.path : QString(); };

    // The page is started before the picture is loaded, which is why a failed picture still uses
    // up its page.
    if (choice->invoice && startPage()) {
        if (loadPicture(QStringLiteral("发票"), pictures.invoice))
            drawPrintImage(painter, PrintComposer::InvoiceBox(page, invoice.invoiceTypeCode));
        printImage.reset();
    }
    if (pictures.voucher && startPage()) {
        if (loadPicture(QStringLiteral("查验凭证"), fetched(*pictures.voucher)))
            drawPrintImage(painter, PrintComposer::VoucherBox(page));
        printImage.reset();
    }
    for (const auto& [caption, picture] : pictures.attachments) {
        if (!startPage()) break;
        if (loadPicture(caption, fetched(picture))) {
            // The box depends on the image's own pixels and resolution, so it can be worked out
            // only after the load succeeded.
            const QSize pixels(printImage->GetWidth(), printImage->GetHeight());
            drawPrintImage(painter, PrintComposer::AttachmentBox(page, pixels, printImage->GetXDpi(), printImage->GetYDpi()));
        }
        printImage.reset();
    }
    // The painter is inactive when no page was started. Ending it here closes the job before the
    // failure box waits for the user.
    if (painter.isActive()) painter.end();
    // Comes after the painting, because each page loads its picture from these files only when its
    // turn comes.
    pictures.Remove();
    failures.Show(QStringLiteral("%1 项未能打印:"));
}
