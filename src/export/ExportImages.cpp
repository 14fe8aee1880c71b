/*
 * Writes an invoice's picture, its voucher picture and its attachments as separate image files.
 * ImagesExport::Run hands PerInvoiceExport a callback that handles one invoice at a time: invoice
 * picture first, then voucher, then attachments, each behind its option in the job. The fetcher
 * supplies a work file, and Place moves it to its target and records either a written file or a
 * failure. The callback returns false to end the export after a cancelled name conflict, while a
 * file that merely failed lets it go on.
 */
#include "export/ExportImages.h"

#include "export/ExportJob.h"
#include "export/PerInvoiceExport.h"

#include "uikit/FailureReporter.h"

namespace {

using Decision = FileNameConflictResolver::Decision;

class ImagesExport
{
public:
    ImagesExport(CParvaneSysAgentDoc& document, CDlgProgress& progress, FailureReporter& failures,
                 PerInvoiceTally& tally, std::stop_token stop)
        : m_run(document, progress, failures, tally, std::move(stop))
    {
    }

    JobOutcome Run(const ExportJob& job, std::stop_token stop, QString& first)
    {
        const QString ending = job.m_strImageExportExt.isEmpty() ? QStringLiteral(".jpg") : job.m_strImageExportExt;
        // Cleared up front, so a job without invoices, or one stopped before its first, leaves no
        // path from an earlier run.
        first.clear();
        return m_run.Run(job, job.m_strImageExportPath, ending, QStringLiteral("图片导出:"), stop,
                         [this, &job, &first](const InvoiceInfo& invoice, int index, const QString& itemName) {
                             // Holds the last file placed for this invoice: a written voucher
                             // replaces the invoice picture, while a skipped or failed voucher
                             // leaves it standing.
                             QString shown;
                             if (job.m_bExportInvoice && WriteInvoiceFile(invoice, itemName))
                                 shown = m_run.Targets().InvoicePath();
                             if (job.m_bExportVoucher && !invoice.voucherPath.isEmpty()) {
                                 // An empty path alone is ambiguous, since a skipped, failed or
                                 // cancelled voucher all give one; this flag singles out the
                                 // cancel.
                                 bool cancelled = false;
                                 const QString voucher = WriteVoucherFile(invoice, itemName, cancelled);
                                 if (cancelled)
                                     return false;
                                 if (!voucher.isEmpty())
                                     shown = voucher;
                             }
                             // Set before the attachments, so a cancel at one of their names still
                             // leaves the caller a file to open. Later invoices never fill it in
                             // when invoice 0 gave nothing.
                             if (index == 0)
                                 first = shown;
                             // True without asking for attachments when the option is off or
                             // annexid is empty; otherwise the result of WriteAttachments decides
                             // whether the export goes on.
                             return !job.m_bExportAnnex || invoice.annexid.isEmpty()
                                 || m_run.WriteAttachments(invoice, itemName, QStringLiteral(".jpg"),
                                                           QStringLiteral("不能转JPG"),
                                                           [this](const QString& serverPath, bool, const QString& target,
                                                                  const QString& what) {
                                                               // Anything but a PDF keeps the bytes the service stores.
                                                               QString failure;
                                                               ExportWorkFile file = m_run.Fetcher().FetchPicture(
                                                                   ExportFileFetcher::FetchName(serverPath), &failure);
                                                               Place(file, target, what, failure);
                                                           });
                         });
    }

private:
    // True when the file was written.
    bool WriteInvoiceFile(const InvoiceInfo& invoice, const QString& itemName)
    {
        ExportWorkFile picture;
        if (ExportFileFetcher::HasStoredPicture(invoice.collectionTypeCode))
            picture = m_run.Fetcher().FetchPicture(ExportFileFetcher::FetchName(invoice.imgPath));
        // Reached with an empty picture both for kinds without a stored one and after a failed
        // fetch. The fetch's reason is not asked for, because the drawn face takes its place.
        if (picture.IsEmpty())
            picture = m_run.Fetcher().DrawFace(invoice);
        // Empty only when not even its face could be drawn.
        return Place(picture, m_run.Targets().InvoicePath(), itemName, QStringLiteral("发票页面无法生成"));
    }

    // The voucher picture written, or empty; cancelled is set when the user ended the export.
    QString WriteVoucherFile(const InvoiceInfo& invoice, const QString& itemName, bool& cancelled)
    {
        const Decision target = m_run.SettleCompanion(QStringLiteral("_查验凭证.jpg"));
        cancelled = target.action == Decision::CancelExport;
        if (target.action != Decision::Write)
            return {};
        // A PDF voucher gives its first page; any other is kept as the service stores it.
        QString failure;
        ExportWorkFile picture = m_run.Fetcher().FetchPicture(invoice.voucherPath, &failure);
        return Place(picture, target.path, itemName + QStringLiteral(" 查验凭证"), failure) ? target.path : QString();
    }

    // missing: why there is no file to place.
    bool Place(ExportWorkFile& file, const QString& target, const QString& what, const QString& missing)
    {
        // Starts as the reason for an empty file, because MoveTo is not called then and could not
        // give one.
        QString reason = missing;
        if (!file.IsEmpty() && file.MoveTo(target, &reason, m_run.Targets().AtTarget(target))) {
            m_run.Wrote();
            return true;
        }
        // A file missing after a stop is not reported. One that was fetched but could not be moved
        // still is, even when the export has been stopped meanwhile.
        if (file.IsEmpty() && m_run.Fetcher().Stopped())
            return false;
        m_run.Fail(what, reason);
        return false;
    }

    PerInvoiceExport m_run;
};

}  // namespace

JobOutcome ExportImages(const ExportJob& job, CParvaneSysAgentDoc& document, std::stop_token stop,
                        CDlgProgress& progress, FailureReporter& failures, QString& first, PerInvoiceTally& tally)
{
    return ImagesExport(document, progress, failures, tally, stop).Run(job, stop, first);
}
