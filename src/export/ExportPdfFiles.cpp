#include "export/ExportPdfFiles.h"

#include "export/ExportColumnValues.h"
#include "export/ExportFileFetcher.h"
#include "export/ExportJob.h"
#include "export/ExportProgress.h"
#include "export/ExportTargetPath.h"
#include "export/HaruDocument.h"
#include "export/ImageToPdfPage.h"
#include "export/InvoiceFileTargets.h"

#include "uikit/CDlgProgress.h"
#include "uikit/FailureReporter.h"

#include <QFileInfo>

namespace {

constexpr int kAttachmentTypeCode = 101;

using Decision = FileNameConflictResolver::Decision;

class PdfFilesExport
{
public:
    PdfFilesExport(CParvaneSysAgentDoc& document, CDlgProgress& progress, FailureReporter& failures,
                   QStringList& written)
        : m_fetcher(document), m_resolver(&progress), m_targets(m_resolver), m_failures(failures), m_written(written)
    {
    }

    InvoiceFileTargets& Targets() { return m_targets; }

    void WriteInvoiceFile(const InvoiceInfo& invoice, const QString& itemName)
    {
        const ExportWorkFile picture = m_fetcher.ReadablePicture(invoice);
        WritePicturePdf(picture, m_targets.InvoicePath(), invoice.invoiceTypeCode, itemName, true);
    }

    // False when the user cancelled the export.
    bool WriteVoucherFile(const InvoiceInfo& invoice, const QString& itemName)
    {
        const Decision target = m_targets.SettleCompanion(QStringLiteral("_查验凭证.pdf"));
        if (target.action != Decision::Write)
            return target.action == Decision::Skip;
        const QString what = itemName + QStringLiteral(" 查验凭证");
        if (ExportFileFetcher::IsPdfPath(invoice.voucherPath)) {
            // The service's voucher PDF is the file itself.
            ExportWorkFile voucher = m_fetcher.Download(invoice.voucherPath);
            QString reason = QStringLiteral("下载失败");
            if (voucher.IsEmpty() || !voucher.MoveTo(target.path, &reason))
                m_failures.Add(what, reason);
            return true;
        }
        WritePicturePdf(m_fetcher.FetchPicture(invoice.voucherPath), target.path, kAttachmentTypeCode, what, false);
        return true;
    }

    // False when the user cancelled the export.
    bool WriteAttachmentFiles(const InvoiceInfo& invoice, const QString& itemName)
    {
        const std::vector<QString> paths = m_fetcher.AttachmentPaths(invoice);
        for (std::size_t k = 0; k < paths.size(); ++k) {
            const QString& path = paths[k];
            const QString number = QString::number(k + 1);
            const QString what = itemName + QStringLiteral(" 附件") + number;
            const bool convertible = ExportFileFetcher::IsPdfPath(path) || ExportFileFetcher::IsJpgPath(path);
            const Decision target = m_targets.SettleCompanion(
                convertible ? QStringLiteral("_附件%1.pdf").arg(number)
                            : QStringLiteral("_附件%1_%2不能转PDF文件.pdf").arg(number, ServerFileEnding(path)));
            if (target.action == Decision::CancelExport)
                return false;
            if (target.action == Decision::Skip)
                continue;
            if (!convertible) {
                WritePlaceholder(path, target.path, what);
                continue;
            }
            WritePicturePdf(m_fetcher.FetchPicture(ExportFileFetcher::FetchName(path)), target.path, kAttachmentTypeCode,
                            what, true);
        }
        return true;
    }

private:
    void WritePicturePdf(const ExportWorkFile& picture, const QString& target, int typeCode, const QString& what,
                         bool open)
    {
        if (picture.IsEmpty()) {
            m_failures.Add(what, QStringLiteral("下载失败"));
            return;
        }
        if (!ImageToPdfPage(picture.Path(), target, typeCode)) {
            m_failures.Add(what, QStringLiteral("无法写入 %1").arg(QFileInfo(target).fileName()));
            return;
        }
        if (open)
            m_written << target;
    }

    // The file that stands for an attachment no page can be made of: one page saying so.
    void WritePlaceholder(const QString& serverPath, const QString& target, const QString& what)
    {
        HaruDocument placeholder;
        QString reason;
        if (!placeholder.AddPlaceholderPage(PlaceholderCaption(serverPath)) || !placeholder.SaveTo(target, &reason))
            m_failures.Add(what, reason.isEmpty() ? QStringLiteral("无法写入") : reason);
    }

    const ExportFileFetcher m_fetcher;
    FileNameConflictResolver m_resolver;
    InvoiceFileTargets m_targets;
    FailureReporter& m_failures;
    QStringList& m_written;
};

}  // namespace

JobOutcome ExportPdfFiles(const ExportJob& job, CParvaneSysAgentDoc& document, std::stop_token stop,
                          CDlgProgress& progress, FailureReporter& failures, QStringList& written)
{
    const int count = int(job.m_vecExportInvoices.size());
    const QString ending = job.m_strPdfExportExt.isEmpty() ? QStringLiteral(".pdf") : job.m_strPdfExportExt;
    StartExportProgress(progress, count, QStringLiteral("PDF文件导出:"));
    PdfFilesExport run(document, progress, failures, written);
    for (int i = 0; i < count; ++i) {
        const InvoiceInfo& invoice = job.m_vecExportInvoices[std::size_t(i)];
        const QString itemName = ExportItemName(invoice, i);
        switch (run.Targets().Begin(job.m_strPdfExportPath, ending, i + 1)) {
        case InvoiceFileTargets::Start::CancelExport:
            return JobOutcome::Stopped;
        case InvoiceFileTargets::Start::Skip:
            StepExportProgress(progress, i + 1, count);
            continue;
        case InvoiceFileTargets::Start::Write:
            break;
        }
        if (job.m_bExportInvoice)
            run.WriteInvoiceFile(invoice, itemName);
        if (job.m_bExportVoucher && !invoice.voucherPath.isEmpty() && !run.WriteVoucherFile(invoice, itemName))
            return JobOutcome::Stopped;
        if (job.m_bExportAnnex && !invoice.annexid.isEmpty() && !run.WriteAttachmentFiles(invoice, itemName))
            return JobOutcome::Stopped;
        if (stop.stop_requested())
            return JobOutcome::Stopped;
        StepExportProgress(progress, i + 1, count);
    }
    return JobOutcome::Completed;
}
