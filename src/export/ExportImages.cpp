#include "export/ExportImages.h"

#include "export/ExportColumnValues.h"
#include "export/ExportFileFetcher.h"
#include "export/ExportJob.h"
#include "export/ExportProgress.h"
#include "export/ExportTargetPath.h"
#include "export/InvoiceFileTargets.h"

#include "uikit/CDlgProgress.h"
#include "uikit/FailureReporter.h"

namespace {

using Decision = FileNameConflictResolver::Decision;

// Capture kinds of which the service keeps a picture: scanner, image file, mobile, mini program.
bool HasStoredPicture(int collectionTypeCode)
{
    return collectionTypeCode == 1 || collectionTypeCode == 5 || collectionTypeCode == 6 || collectionTypeCode == 7;
}

class ImagesExport
{
public:
    ImagesExport(CParvaneSysAgentDoc& document, CDlgProgress& progress, FailureReporter& failures)
        : m_fetcher(document), m_resolver(&progress), m_targets(m_resolver), m_failures(failures)
    {
    }

    InvoiceFileTargets& Targets() { return m_targets; }

    // True when the file was written.
    bool WriteInvoiceFile(const InvoiceInfo& invoice, const QString& itemName)
    {
        ExportWorkFile picture;
        if (HasStoredPicture(invoice.collectionTypeCode))
            picture = m_fetcher.FetchPicture(ExportFileFetcher::FetchName(invoice.imgPath));
        if (picture.IsEmpty())
            picture = m_fetcher.DrawFace(invoice);
        return Place(picture, m_targets.InvoicePath(), itemName);
    }

    // The voucher picture written, or empty; cancelled is set when the user ended the export.
    QString WriteVoucherFile(const InvoiceInfo& invoice, const QString& itemName, bool& cancelled)
    {
        const Decision target = m_targets.SettleCompanion(QStringLiteral("_查验凭证.jpg"));
        cancelled = target.action == Decision::CancelExport;
        if (target.action != Decision::Write)
            return {};
        // A PDF voucher gives its first page; any other is kept as the service stores it.
        ExportWorkFile picture = m_fetcher.FetchPicture(invoice.voucherPath);
        return Place(picture, target.path, itemName + QStringLiteral(" 查验凭证")) ? target.path : QString();
    }

    // False when the user cancelled the export.
    bool WriteAttachmentFiles(const InvoiceInfo& invoice, const QString& itemName)
    {
        const std::vector<QString> paths = m_fetcher.AttachmentPaths(invoice);
        for (std::size_t k = 0; k < paths.size(); ++k) {
            const QString& path = paths[k];
            const QString number = QString::number(k + 1);
            const bool picture = ExportFileFetcher::IsPdfPath(path) || ExportFileFetcher::IsJpgPath(path);
            const Decision target = m_targets.SettleCompanion(
                picture ? QStringLiteral("_附件%1.jpg").arg(number)
                        : QStringLiteral("_附件%1_%2不能转JPG.jpg").arg(number, ServerFileEnding(path)));
            if (target.action == Decision::CancelExport)
                return false;
            if (target.action == Decision::Skip)
                continue;
            // Anything but a PDF keeps the bytes the service stores, pictures or not.
            ExportWorkFile file = m_fetcher.FetchPicture(ExportFileFetcher::FetchName(path));
            Place(file, target.path, itemName + QStringLiteral(" 附件") + number);
        }
        return true;
    }

private:
    bool Place(ExportWorkFile& file, const QString& target, const QString& what)
    {
        QString reason = QStringLiteral("下载失败");
        if (!file.IsEmpty() && file.MoveTo(target, &reason))
            return true;
        m_failures.Add(what, reason);
        return false;
    }

    const ExportFileFetcher m_fetcher;
    FileNameConflictResolver m_resolver;
    InvoiceFileTargets m_targets;
    FailureReporter& m_failures;
};

}  // namespace

JobOutcome ExportImages(const ExportJob& job, CParvaneSysAgentDoc& document, std::stop_token stop,
                        CDlgProgress& progress, FailureReporter& failures, QString& first)
{
    const int count = int(job.m_vecExportInvoices.size());
    const QString ending = job.m_strImageExportExt.isEmpty() ? QStringLiteral(".jpg") : job.m_strImageExportExt;
    StartExportProgress(progress, count, QStringLiteral("图片导出:"));
    ImagesExport run(document, progress, failures);
    first.clear();
    for (int i = 0; i < count; ++i) {
        const InvoiceInfo& invoice = job.m_vecExportInvoices[std::size_t(i)];
        const QString itemName = ExportItemName(invoice, i);
        switch (run.Targets().Begin(job.m_strImageExportPath, ending, i + 1)) {
        case InvoiceFileTargets::Start::CancelExport:
            return JobOutcome::Stopped;
        case InvoiceFileTargets::Start::Skip:
            StepExportProgress(progress, i + 1, count);
            continue;
        case InvoiceFileTargets::Start::Write:
            break;
        }
        QString shown;
        if (job.m_bExportInvoice && run.WriteInvoiceFile(invoice, itemName))
            shown = run.Targets().InvoicePath();
        if (job.m_bExportVoucher && !invoice.voucherPath.isEmpty()) {
            bool cancelled = false;
            const QString voucher = run.WriteVoucherFile(invoice, itemName, cancelled);
            if (cancelled)
                return JobOutcome::Stopped;
            if (!voucher.isEmpty())
                shown = voucher;
        }
        if (job.m_bExportAnnex && !invoice.annexid.isEmpty() && !run.WriteAttachmentFiles(invoice, itemName))
            return JobOutcome::Stopped;
        if (i == 0)
            first = shown;
        if (stop.stop_requested())
            return JobOutcome::Stopped;
        StepExportProgress(progress, i + 1, count);
    }
    return JobOutcome::Completed;
}
