#include "export/ExportPdf.h"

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

class OneFileExport
{
public:
    OneFileExport(CParvaneSysAgentDoc& document, HaruDocument& pdf, FailureReporter& failures)
        : m_fetcher(document), m_pdf(pdf), m_failures(failures)
    {
    }

    void AddInvoicePage(const InvoiceInfo& invoice, const QString& itemName)
    {
        const QByteArray bytes = m_fetcher.ReadablePicture(invoice).Bytes();
        const std::optional<PdfPageSize> size = ComputePdfPageSizeOfBytes(bytes, invoice.invoiceTypeCode);
        if (!size || !m_pdf.AddPicturePage(bytes, *size))
            m_failures.Add(itemName, FailureText(QStringLiteral("发票页面无法生成")));
    }

    void AddVoucherPage(const InvoiceInfo& invoice, const QString& itemName)
    {
        const ExportWorkFile picture = m_fetcher.FetchPicture(invoice.voucherPath);
        const QString what = itemName + QStringLiteral(" 查验凭证");
        if (picture.IsEmpty()) {
            m_failures.Add(what, QStringLiteral("下载失败"));
            return;
        }
        if (!m_pdf.AddPicturePage(picture.Bytes(), PdfPageSize{kPortraitPageWidth, kPortraitPageHeight, false}))
            m_failures.Add(what, FailureText(QStringLiteral("不是可读的图片")));
    }

    void AddAttachmentPages(const InvoiceInfo& invoice, const QString& itemName)
    {
        const std::vector<QString> paths = m_fetcher.AttachmentPaths(invoice);
        for (std::size_t k = 0; k < paths.size(); ++k) {
            const QString& path = paths[k];
            if (!ExportFileFetcher::IsPdfPath(path) && !ExportFileFetcher::IsJpgPath(path))
                continue;
            const ExportWorkFile picture = m_fetcher.FetchPicture(ExportFileFetcher::FetchName(path));
            const QByteArray bytes = picture.Bytes();
            // Attachments are taken as JPEG data only: anything else stands as the placeholder.
            const std::optional<PdfPageSize> size = ComputeAttachmentPageSizeOfBytes(bytes);
            if (size && IsJpegData(bytes) && m_pdf.AddPicturePage(bytes, *size))
                continue;
            if (m_pdf.IsFull()) {
                m_failures.Add(itemName + QStringLiteral(" 附件%1").arg(k + 1), FailureText({}));
                continue;
            }
            if (picture.IsEmpty())
                m_failures.Add(itemName + QStringLiteral(" 附件%1").arg(k + 1), QStringLiteral("下载失败"));
            m_pdf.AddPlaceholderPage(PlaceholderCaption(path));
        }
    }

private:
    // The reason of a page left out: the document's size limit once reached, else the given one.
    QString FailureText(const QString& reason) const
    {
        return m_pdf.IsFull() ? QStringLiteral("PDF文件已达2GB上限") : reason;
    }

    const ExportFileFetcher m_fetcher;
    HaruDocument& m_pdf;
    FailureReporter& m_failures;
};

}  // namespace

JobOutcome ExportPdf(const ExportJob& job, CParvaneSysAgentDoc& document, HaruDocument& pdf, std::stop_token stop,
                     CDlgProgress& progress, FailureReporter& failures)
{
    const int count = int(job.m_vecExportInvoices.size());
    StartExportProgress(progress, count, QStringLiteral("PDF导出:"));
    OneFileExport run(document, pdf, failures);
    for (int i = 0; i < count; ++i) {
        const InvoiceInfo& invoice = job.m_vecExportInvoices[std::size_t(i)];
        const QString itemName = ExportItemName(invoice, i);
        if (job.m_bExportInvoice)
            run.AddInvoicePage(invoice, itemName);
        if (job.m_bExportVoucher && !invoice.voucherPath.isEmpty())
            run.AddVoucherPage(invoice, itemName);
        if (job.m_bExportAnnex && !invoice.annexid.isEmpty())
            run.AddAttachmentPages(invoice, itemName);
        if (stop.stop_requested())
            return JobOutcome::Stopped;
        StepExportProgress(progress, i + 1, count);
    }
    return JobOutcome::Completed;
}
