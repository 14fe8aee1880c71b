#include "export/ExportPdf.h"

#include "export/CheckedPdfPages.h"
#include "export/ExportColumnValues.h"
#include "export/ExportFileFetcher.h"
#include "export/ExportJob.h"
#include "export/ExportProgress.h"
#include "export/HaruDocument.h"
#include "export/PdfPageSize.h"
#include "export/PerInvoiceExport.h"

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
// cores while earlier pages are embedded, and every failure is reported in the pages' order. What
// each invoice gave is counted once its pages are in: an invoice counts as exported when at least
// one of its pages stands in the document.
class OneFileExport
{
public:
    OneFileExport(CParvaneSysAgentDoc& document, HaruDocument& pdf, FailureReporter& failures, int invoices,
                  std::stop_token stop)
        : m_fetcher(document, std::move(stop)), m_pdf(pdf), m_pages(pdf), m_failures(failures),
          m_given(std::size_t(invoices))
    {
    }

    void AddInvoicePage(const InvoiceInfo& invoice, int index, const QString& itemName)
    {
        const ExportWorkFile picture = m_fetcher.ReadablePicture(invoice);
        const QByteArray bytes = picture.Bytes();
        if (m_fetcher.Stopped())
            return;
        AddPage(index, bytes, InvoicePageSizeOfBytes(bytes, invoice.invoiceTypeCode, picture.IsDrawnPage()), [this, index, itemName] {
            Fail(index, itemName, FailureText(QStringLiteral("发票页面无法生成")));
        });
    }

    void AddVoucherPage(const InvoiceInfo& invoice, int index, const QString& itemName)
    {
        QString failure;
        const ExportWorkFile picture = m_fetcher.FetchPicture(invoice.voucherPath, &failure);
        if (m_fetcher.Stopped())
            return;
        const QString what = itemName + QStringLiteral(" 查验凭证");
        if (picture.IsEmpty()) {
            m_pages.InTurn([this, index, what, failure] { Fail(index, what, failure); });
            return;
        }
        AddPage(index, picture.Bytes(), PdfPageSize{kPortraitPageWidth, kPortraitPageHeight, false}, [this, index, what] {
            Fail(index, what, FailureText(QStringLiteral("不是可读的图片")));
        });
    }

    void AddAttachmentPages(const InvoiceInfo& invoice, int index, const QString& itemName)
    {
        bool refusedList = false;
        const std::vector<QString> paths = m_fetcher.AttachmentPaths(invoice, &refusedList);
        if (refusedList)
            m_pages.InTurn([this, index] {
                if (Given(index).why.isEmpty())
                    Given(index).why = QStringLiteral("附件列表未能读取");
            });
        for (std::size_t k = 0; k < paths.size(); ++k) {
            const QString& path = paths[k];
            if (!ExportFileFetcher::IsPdfPath(path) && !ExportFileFetcher::IsJpgPath(path))
                continue;
            QString failure;
            const ExportWorkFile picture = m_fetcher.FetchPicture(ExportFileFetcher::FetchName(path), &failure);
            if (m_fetcher.Stopped())
                return;
            const QByteArray bytes = picture.Bytes();
            const QString what = itemName + QStringLiteral(" 附件%1").arg(k + 1);
            // Without its page the attachment stands as the placeholder, unless the document is full.
            Step refused = [this, index, what, path, failure] {
                if (m_pdf.IsFull()) {
                    Fail(index, what, FailureText({}));
                    return;
                }
                if (!failure.isEmpty())
                    m_failures.Add(what, failure);
                if (m_pdf.AddPlaceholderPage(PlaceholderCaption(path)))
                    ++Given(index).pages;
            };
            // Attachments are taken as JPEG data only: anything else stands as the placeholder.
            if (IsJpegData(bytes))
                AddPage(index, bytes, ComputeAttachmentPageSizeOfBytes(bytes), std::move(refused));
            else
                m_pages.InTurn(std::move(refused));
        }
    }

    // Adds the pages still waiting for their checks, then counts the invoices of the first
    // `handled` of the job that gave a page, and names the others with why.
    void Finish(const ExportJob& job, int handled, PerInvoiceTally& tally)
    {
        m_pages.Finish();
        for (int i = 0; i < handled; ++i) {
            const InvoicePages& given = m_given[std::size_t(i)];
            if (given.pages > 0)
                ++tally.written;
            else
                tally.unwritten.push_back({ExportItemName(job.m_vecExportInvoices[std::size_t(i)], i),
                                           given.why.isEmpty() ? LackedFilesText(job) : given.why});
        }
    }

private:
    using Step = CheckedPdfPages::Step;

    // What one invoice gave the document.
    struct InvoicePages
    {
        int pages = 0;
        QString why;  // the first reason one of its pages was left out
    };

    InvoicePages& Given(int index) { return m_given[std::size_t(index)]; }

    // The page counts for its invoice once it stands in the document: refused takes it back.
    void AddPage(int index, QByteArray bytes, std::optional<PdfPageSize> size, Step refused)
    {
        ++Given(index).pages;
        m_pages.AddPicturePage(std::move(bytes), size, [this, index, refused = std::move(refused)] {
            --Given(index).pages;
            refused();
        });
    }

    void Fail(int index, const QString& what, const QString& reason)
    {
        m_failures.Add(what, reason);
        if (Given(index).why.isEmpty())
            Given(index).why = reason;
    }

    // The reason of a page left out: the document's size limit once reached, else the given one.
    QString FailureText(const QString& reason) const
    {
        return m_pdf.IsFull() ? QStringLiteral("PDF文件已达2GB上限") : reason;
    }

    const ExportFileFetcher m_fetcher;
    HaruDocument& m_pdf;
    CheckedPdfPages m_pages;
    FailureReporter& m_failures;
    std::vector<InvoicePages> m_given;  // by the invoice's place in the job
};

}  // namespace

JobOutcome ExportPdf(const ExportJob& job, CParvaneSysAgentDoc& document, HaruDocument& pdf, std::stop_token stop,
                     CDlgProgress& progress, FailureReporter& failures, PerInvoiceTally& tally)
{
    const int count = int(job.m_vecExportInvoices.size());
    StartExportProgress(progress, count, QStringLiteral("PDF导出:"));
    OneFileExport run(document, pdf, failures, count, stop);
    for (int i = 0; i < count; ++i) {
        const InvoiceInfo& invoice = job.m_vecExportInvoices[std::size_t(i)];
        const QString itemName = ExportItemName(invoice, i);
        if (job.m_bExportInvoice)
            run.AddInvoicePage(invoice, i, itemName);
        if (job.m_bExportVoucher && !invoice.voucherPath.isEmpty())
            run.AddVoucherPage(invoice, i, itemName);
        if (job.m_bExportAnnex && !invoice.annexid.isEmpty())
            run.AddAttachmentPages(invoice, i, itemName);
        if (stop.stop_requested()) {
            run.Finish(job, i, tally);
            return JobOutcome::Stopped;
        }
        StepExportProgress(progress, i + 1, count);
    }
    run.Finish(job, count, tally);
    return JobOutcome::Completed;
}
