/*
 * Writes an invoice, its voucher and its attachments as separate PDF files. PdfFilesExport::Run
 * gives PerInvoiceExport a callback that handles one invoice at a time in that order. Pictures are
 * fetched as work files and wrapped into a page by WritePicturePdf, a voucher that is already a
 * PDF is moved into place unchanged, and an attachment that cannot be converted gets a placeholder
 * page. Only a cancelled name conflict makes the callback return false; a file that fails is
 * recorded and the export continues.
 */
#include "export/ExportPdfFiles.h"

#include "export/ExportJob.h"
#include "export/HaruDocument.h"
#include "export/ImageToPdfPage.h"
#include "export/PerInvoiceExport.h"

#include "uikit/FailureReporter.h"

#include <QFileInfo>

namespace {

using Decision = FileNameConflictResolver::Decision;

class PdfFilesExport
{
public:
    PdfFilesExport(CParvaneSysAgentDoc& document, CDlgProgress& progress, FailureReporter& failures,
                   QStringList& written, PerInvoiceTally& tally, std::stop_token stop)
        : m_run(document, progress, failures, tally, stop), m_written(written)
    {
    }

    JobOutcome Run(const ExportJob& job, std::stop_token stop)
    {
        const QString ending = job.m_strPdfExportExt.isEmpty() ? QStringLiteral(".pdf") : job.m_strPdfExportExt;
        return m_run.Run(job, job.m_strPdfExportPath, ending, QStringLiteral("PDF文件导出:"), stop,
                         [this, &job](const InvoiceInfo& invoice, int, const QString& itemName) {
                             // No result is checked here: a failed invoice file is already
                             // recorded, and its voucher and attachments are still tried.
                             if (job.m_bExportInvoice)
                                 WriteInvoiceFile(invoice, itemName);
                             // False from WriteVoucherFile means the user cancelled, so the
                             // attachments of this invoice are not started.
                             if (job.m_bExportVoucher && !invoice.voucherPath.isEmpty()
                                 && !WriteVoucherFile(invoice, itemName))
                                 return false;
                             // With the option off or no annexid the invoice counts as done;
                             // otherwise WriteAttachments decides whether the export goes on.
                             return !job.m_bExportAnnex || invoice.annexid.isEmpty()
                                 || m_run.WriteAttachments(invoice, itemName, QStringLiteral(".pdf"),
                                                           QStringLiteral("不能转PDF文件"),
                                                           [this](const QString& serverPath, bool convertible,
                                                                  const QString& target, const QString& what) {
                                                               WriteAttachmentFile(serverPath, convertible, target, what);
                                                           });
                         });
    }

private:
    void WriteInvoiceFile(const InvoiceInfo& invoice, const QString& itemName)
    {
        const ExportWorkFile picture = m_run.Fetcher().ReadablePicture(invoice);
        // Empty only when not even its face could be drawn.
        WritePicturePdf(picture, QStringLiteral("发票页面无法生成"), m_run.Targets().InvoicePath(), invoice.invoiceTypeCode,
                        itemName, true);
    }

    // False when the user cancelled the export.
    bool WriteVoucherFile(const InvoiceInfo& invoice, const QString& itemName)
    {
        const Decision target = m_run.SettleCompanion(QStringLiteral("_查验凭证.pdf"));
        // Skip returns true and the export moves on to the attachments; a cancel returns false and
        // ends it.
        if (target.action != Decision::Write)
            return target.action == Decision::Skip;
        const QString what = itemName + QStringLiteral(" 查验凭证");
        if (ExportFileFetcher::IsPdfPath(invoice.voucherPath)) {
            // The service's voucher PDF is the file itself.
            ExportWorkFile voucher = m_run.Fetcher().Download(invoice.voucherPath);
            // After a stop the missing download is no failure. True is still returned, since false
            // would mean that the user cancelled a name conflict.
            if (voucher.IsEmpty() && m_run.Fetcher().Stopped())
                return true;
            // Preset for the empty download: the test below short-circuits before MoveTo, which
            // otherwise supplies the reason of a failed move.
            QString reason = QStringLiteral("下载失败");
            if (voucher.IsEmpty() || !voucher.MoveTo(target.path, &reason, m_run.Targets().AtTarget(target.path)))
                m_run.Fail(what, reason);
            else
                m_run.Wrote();
            return true;
        }
        QString failure;
        const ExportWorkFile picture = m_run.Fetcher().FetchPicture(invoice.voucherPath, &failure);
        // The last argument is false, so a voucher converted here is counted as written but not
        // added to m_written, just like one moved as a PDF above.
        WritePicturePdf(picture, failure, target.path, invoicekind::kAttachment, what, false);
        return true;
    }

    void WriteAttachmentFile(const QString& serverPath, bool convertible, const QString& target, const QString& what)
    {
        // WriteAttachments passes convertible in. When it is false nothing is downloaded, and the
        // path serves only for the placeholder's caption.
        if (convertible) {
            QString failure;
            const ExportWorkFile picture = m_run.Fetcher().FetchPicture(ExportFileFetcher::FetchName(serverPath), &failure);
            WritePicturePdf(picture, failure, target, invoicekind::kAttachment, what, true);
        } else {
            WritePlaceholder(serverPath, target, what);
        }
    }

    // failure: why FetchPicture gave no picture.
    void WritePicturePdf(const ExportWorkFile& picture, const QString& failure, const QString& target, int typeCode,
                         const QString& what, bool open)
    {
        // Covers a failed download, a PDF page that did not render and a face that could not be
        // drawn; the caller's failure text tells them apart. After a stop the same empty picture
        // is passed over silently.
        if (picture.IsEmpty()) {
            if (!m_run.Fetcher().Stopped())
                m_run.Fail(what, failure);
            return;
        }
        if (!ImageToPdfPage(picture.Path(), target, typeCode, m_run.Targets().AtTarget(target), picture.IsDrawnPage())) {
            // The first text names the file, so a target ending in "a.pdf" reads "无法写入 a.pdf"; the
            // second leaves the name out.
            m_run.Fail(what, QStringLiteral("无法写入 %1").arg(QFileInfo(target).fileName()), QStringLiteral("无法写入"));
            return;
        }
        m_run.Wrote();
        // Added only after the page was written, so the list holds no path of a failed file.
        if (open)
            m_written << target;
    }

    // The file that stands for an attachment no page can be made of: one page saying so.
    void WritePlaceholder(const QString& serverPath, const QString& target, const QString& what)
    {
        HaruDocument placeholder;
        // Stays empty when adding the page fails, because SaveTo is then not called; the general
        // text "无法写入" is reported instead.
        QString reason;
        if (!placeholder.AddPlaceholderPage(PlaceholderCaption(serverPath)) || !placeholder.SaveTo(target, &reason, m_run.Targets().AtTarget(target)))
            m_run.Fail(what, reason.isEmpty() ? QStringLiteral("无法写入") : reason);
        else
            m_run.Wrote();
    }

    PerInvoiceExport m_run;
    // The caller's list, filled as files are written, so it keeps the earlier paths when the
    // export ends early.
    QStringList& m_written;
};

}  // namespace

JobOutcome ExportPdfFiles(const ExportJob& job, CParvaneSysAgentDoc& document, std::stop_token stop,
                          CDlgProgress& progress, FailureReporter& failures, QStringList& written,
                          PerInvoiceTally& tally)
{
    return PdfFilesExport(document, progress, failures, written, tally, stop).Run(job, stop);
}
