#include "export/ExportPdf.h"

#include "export/CheckedPdfPages.h"
#include "export/ExportColumnValues.h"
#include "export/ExportFileFetcher.h"
#include "export/ExportJob.h"
#include "export/ExportProgress.h"
#include "export/HaruDocument.h"
#include "export/PdfPageSize.h"

#include "uikit/FailureReporter.h"

#include <QBuffer>
#include <QImageReader>

namespace {

bool IsJpegData(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader::imageFormat(&buffer) == "jpeg";
}

// Each invoice's pages are handed over as they are fetched; their pictures are checked on other
// cores while earlier pages are embedded, and every failure is reported in the pages' order.
class OneFileExport
{
public:
    OneFileExport(CParvaneSysAgentDoc& document, HaruDocument& pdf, FailureReporter& failures, std::stop_token stop)
        : m_fetcher(document, std::move(stop)), m_pdf(pdf), m_pages(pdf), m_failures(failures)
    {
    }

    void AddInvoicePage(const InvoiceInfo& invoice, const QString& itemName)
    {
        const ExportWorkFile picture = m_fetcher.ReadablePicture(invoice);
        const QByteArray bytes = picture.Bytes();
        if (m_fetcher.Stopped())
            return;
        m_pages.AddPicturePage(bytes, InvoicePageSizeOfBytes(bytes, invoice.invoiceTypeCode, picture.IsDrawnPage()), [this, itemName] {
            m_failures.Add(itemName, FailureText(QStringLiteral("发票页面无法生成")));
        });
    }

    void AddVoucherPage(const InvoiceInfo& invoice, const QString& itemName)
    {
        const ExportWorkFile picture = m_fetcher.FetchPicture(invoice.voucherPath);
        if (m_fetcher.Stopped())
            return;
        const QString what = itemName + QStringLiteral(" 查验凭证");
        if (picture.IsEmpty()) {
            m_pages.InTurn([this, what] { m_failures.Add(what, QStringLiteral("下载失败")); });
            return;
        }
        m_pages.AddPicturePage(picture.Bytes(), PdfPageSize{kPortraitPageWidth, kPortraitPageHeight, false}, [this, what] {
            m_failures.Add(what, FailureText(QStringLiteral("不是可读的图片")));
        });
    }

    void AddAttachmentPages(const InvoiceInfo& invoice, const QString& itemName)
    {
        const std::vector<QString> paths = m_fetcher.AttachmentPaths(invoice);
        for (std::size_t k = 0; k < paths.size(); ++k) {
            const QString& path = paths[k];
            if (!ExportFileFetcher::IsPdfPath(path) && !ExportFileFetcher::IsJpgPath(path))
                continue;
            const ExportWorkFile picture = m_fetcher.FetchPicture(ExportFileFetcher::FetchName(path));
            if (m_fetcher.Stopped())
                return;
            const QByteArray bytes = picture.Bytes();
            const QString what = itemName + QStringLiteral(" 附件%1").arg(k + 1);
            // Without its page the attachment stands as the placeholder, unless the document is full.
            Step refused = [this, what, path, fetched = !picture.IsEmpty()] {
                if (m_pdf.IsFull()) {
                    m_failures.Add(what, FailureText({}));
                    return;
                }
                if (!fetched)
                    m_failures.Add(what, QStringLiteral("下载失败"));
                m_pdf.AddPlaceholderPage(PlaceholderCaption(path));
            };
            // Attachments are taken as JPEG data only: anything else stands as the placeholder.
            if (IsJpegData(bytes))
                m_pages.AddPicturePage(bytes, ComputeAttachmentPageSizeOfBytes(bytes), std::move(refused));
            else
                m_pages.InTurn(std::move(refused));
        }
    }

    // Adds the pages still waiting for their checks.
    void Finish() { m_pages.Finish(); }

private:
    using Step = CheckedPdfPages::Step;

    // The reason of a page left out: the document's size limit once reached, else the given one.
    QString FailureText(const QString& reason) const
    {
        return m_pdf.IsFull() ? QStringLiteral("PDF文件已达2GB上限") : reason;
    }

    const ExportFileFetcher m_fetcher;
    HaruDocument& m_pdf;
    CheckedPdfPages m_pages;
    FailureReporter& m_failures;
};

}  // namespace

JobOutcome ExportPdf(const ExportJob& job, CParvaneSysAgentDoc& document, HaruDocument& pdf, std::stop_token stop,
                     CDlgProgress& progress, FailureReporter& failures)
{
    const int count = int(job.m_vecExportInvoices.size());
    StartExportProgress(progress, count, QStringLiteral("PDF导出:"));
    OneFileExport run(document, pdf, failures, stop);
    for (int i = 0; i < count; ++i) {
        const InvoiceInfo& invoice = job.m_vecExportInvoices[std::size_t(i)];
        const QString itemName = ExportItemName(invoice, i);
        if (job.m_bExportInvoice)
            run.AddInvoicePage(invoice, itemName);
        if (job.m_bExportVoucher && !invoice.voucherPath.isEmpty())
            run.AddVoucherPage(invoice, itemName);
        if (job.m_bExportAnnex && !invoice.annexid.isEmpty())
            run.AddAttachmentPages(invoice, itemName);
        if (stop.stop_requested()) {
            run.Finish();
            return JobOutcome::Stopped;
        }
        StepExportProgress(progress, i + 1, count);
    }
    run.Finish();
    return JobOutcome::Completed;
}
