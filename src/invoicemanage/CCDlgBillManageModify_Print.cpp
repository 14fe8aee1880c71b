// Printing of the invoice detail dialog: the invoice picture at its paper size, the voucher
// over the printable area and each attachment at its physical size, one page each, on the
// printer the user chooses.

#include "invoicemanage/CCDlgBillManageModify.h"

#include "export/ExportFileFetcher.h"
#include "export/PrintComposer.h"
#include "foundation/CGlobalConfig.h"
#include "imaging/CRawImage.h"
#include "imaging/ImageFetcher.h"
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

#include <optional>

namespace {

// The pictures of one print-out, each in a file of its own.
struct PrintPictures {
    QString invoice;  // the scan, or the face drawn from the fields
    std::optional<ImageFetcher::Result> voucher;
    std::vector<std::pair<QString, ImageFetcher::Result>> attachments;  // caption, picture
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
QString InvoicePicture(const InvoiceInfo& invoice)
{
    if (ExportFileFetcher::HasStoredPicture(invoice.collectionTypeCode)) {
        const ImageFetcher::Result scan = ImageFetcher::Fetch(invoice.imgPath, ImageFetcher::NameRule::CutOfdPair);
        if (scan.ok && QImageReader(scan.path).canRead()) return scan.path;
        ImageFetcher::Discard(scan);
    }
    return MakeInvoiceImage(ImageFetcher::NewWorkFile(QStringLiteral("jpg")), invoice, 300);
}

}  // namespace

void CCDlgBillManageModify::DrawPrintImage(QPainter& painter, const QRect& box)
{
    if (m_pPrintImage) PrintComposer::DrawPicture(painter, *m_pPrintImage, box);
}

void CCDlgBillManageModify::OnBnClickedPrint()
{
    emit printRequested();
    FileChoice choice;
    if (!AskFileChoice(&choice)) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Invoice"));
    switch (platform::CurrentPrinterPicker().Pick(printer)) {
    case platform::PrinterChoice::Cancelled: return;
    case platform::PrinterChoice::NoPrinter:
        platform::ShowMessage(QStringLiteral("请安装PDF相应软件驱动!"), platform::MsgIconError);
        return;
    case platform::PrinterChoice::Chosen: break;
    }

    const InvoiceInfo invoice = m_invoice;
    const bool withVoucher = TakesVoucher(choice);
    const bool withAttachments = TakesAttachments();
    const std::vector<bool> ticked = choice.attachments;
    setEnabled(false);
    const PrintPictures pictures = RunWithoutFreezing<PrintPictures>([invoice, withVoucher, withAttachments, ticked] {
        PrintPictures result;
        result.invoice = InvoicePicture(invoice);
        if (withVoucher) result.voucher = ImageFetcher::Fetch(invoice.voucherPath, ImageFetcher::NameRule::Whole);
        if (!withAttachments) return result;
        std::vector<QString> serverNames;
        std::vector<QString> fileNames;
        result.annexCode = theWebClient.SelAnnexReimb(invoice.annexid, serverNames, fileNames, result.annexMsg, 0);
        for (size_t i = 0; i < serverNames.size(); ++i) {
            if (i < ticked.size() && !ticked[i]) continue;
            result.attachments.emplace_back(QStringLiteral("附件%1").arg(i + 1),
                                            ImageFetcher::Fetch(serverNames[i], ImageFetcher::NameRule::CutOfdPair));
        }
        return result;
    });
    setEnabled(true);
    if (pictures.annexCode != 0) platform::ShowMessage(pictures.annexMsg, platform::MsgIconError);

    FailureReporter failures;
    const PrintPage page = PrintComposer::PageOf(printer);
    QPainter painter;
    auto startPage = [&] { return painter.isActive() ? printer.newPage() : painter.begin(&printer); };
    // Loads the picture for the page; a picture that cannot be had leaves the page blank.
    auto loadPicture = [&](const QString& caption, const ImageFetcher::Result& picture) {
        m_pPrintImage = std::make_unique<CRawImage>();
        if (!picture.ok || m_pPrintImage->Load(picture.path) != 0) {
            m_pPrintImage.reset();
            failures.Add(caption, QStringLiteral("无法取得图片"));
        }
        return m_pPrintImage != nullptr;
    };

    if (choice.invoice && startPage()) {
        m_pPrintImage = std::make_unique<CRawImage>();
        if (m_pPrintImage->Load(pictures.invoice) == 0)
            DrawPrintImage(painter, PrintComposer::InvoiceBox(page, invoice.invoiceTypeCode));
        else
            failures.Add(QStringLiteral("发票"), QStringLiteral("无法取得图片"));
        m_pPrintImage.reset();
    }
    if (pictures.voucher && startPage()) {
        if (loadPicture(QStringLiteral("查验凭证"), *pictures.voucher))
            DrawPrintImage(painter, PrintComposer::VoucherBox(page));
        m_pPrintImage.reset();
    }
    for (const auto& [caption, picture] : pictures.attachments) {
        if (!startPage()) break;
        if (loadPicture(caption, picture)) {
            const QSize pixels(m_pPrintImage->GetWidth(), m_pPrintImage->GetHeight());
            DrawPrintImage(painter,
                           PrintComposer::AttachmentBox(page, pixels, m_pPrintImage->GetXDpi(), m_pPrintImage->GetYDpi()));
        }
        m_pPrintImage.reset();
    }
    if (painter.isActive()) painter.end();
    pictures.Remove();
    failures.Show(QStringLiteral("%1 项未能打印:"));
}
