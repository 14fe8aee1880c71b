#include "export/PerInvoiceExport.h"

#include "export/ExportColumnValues.h"
#include "export/ExportJob.h"
#include "export/ExportProgress.h"
#include "export/ExportTargetPath.h"

PerInvoiceExport::PerInvoiceExport(CParvaneSysAgentDoc& document, CDlgProgress& progress, FailureReporter& failures,
                                   std::stop_token stop)
    : m_progress(progress), m_failures(failures), m_fetcher(document, std::move(stop)), m_resolver(&progress),
      m_targets(m_resolver)
{
}

JobOutcome PerInvoiceExport::Run(const ExportJob& job, const QString& chosenPath, const QString& ending,
                                 const QString& title, std::stop_token stop, const InvoiceWriter& writeInvoice)
{
    const int count = int(job.m_vecExportInvoices.size());
    StartExportProgress(m_progress, count, title);
    for (int i = 0; i < count; ++i) {
        const InvoiceInfo& invoice = job.m_vecExportInvoices[std::size_t(i)];
        switch (m_targets.Begin(chosenPath, ending, i + 1)) {
        case InvoiceFileTargets::Start::CancelExport:
            return JobOutcome::Stopped;
        case InvoiceFileTargets::Start::Skip:
            StepExportProgress(m_progress, i + 1, count);
            continue;
        case InvoiceFileTargets::Start::Write:
            break;
        }
        if (!writeInvoice(invoice, i, ExportItemName(invoice, i)) || stop.stop_requested())
            return JobOutcome::Stopped;
        StepExportProgress(m_progress, i + 1, count);
    }
    return JobOutcome::Completed;
}

bool PerInvoiceExport::WriteAttachments(const InvoiceInfo& invoice, const QString& itemName, const QString& fileEnding,
                                        const QString& unconvertibleMark, const AttachmentWriter& write)
{
    using Decision = FileNameConflictResolver::Decision;
    const std::vector<QString> paths = m_fetcher.AttachmentPaths(invoice);
    for (std::size_t k = 0; k < paths.size(); ++k) {
        const QString& path = paths[k];
        const QString number = QString::number(k + 1);
        const bool convertible = ExportFileFetcher::IsPdfPath(path) || ExportFileFetcher::IsJpgPath(path);
        const Decision target = m_targets.SettleCompanion(
            convertible ? QStringLiteral("_附件") + number + fileEnding
                        : QStringLiteral("_附件%1_%2").arg(number, ServerFileEnding(path)) + unconvertibleMark + fileEnding);
        if (target.action == Decision::CancelExport)
            return false;
        if (target.action == Decision::Write)
            write(path, convertible, target.path, itemName + QStringLiteral(" 附件") + number);
    }
    return true;
}
