/*
 * Run takes a job's invoices one after another: it settles the invoice's file name, hands the
 * invoice to the writer callback and enters the result in the tally. The writer works back through
 * the same object with SettleCompanion, Wrote, Fail or WriteAttachments, whose marks gather in
 * m_invoiceFiles, m_invoiceFailure and m_invoiceSkipped. Run clears these three before the writer
 * and reads them after it, so a mark made outside a writer is lost at the next invoice.
 */
#include "export/PerInvoiceExport.h"

#include "export/ExportColumnValues.h"
#include "export/ExportJob.h"
#include "export/ExportProgress.h"
#include "export/ExportTargetPath.h"

#include "uikit/FailureReporter.h"

#include <QStringList>

// m_targets is built from m_resolver, so m_resolver has to stay declared ahead of it in the class.
PerInvoiceExport::PerInvoiceExport(CParvaneSysAgentDoc& document, CDlgProgress& progress, FailureReporter& failures,
                                   PerInvoiceTally& tally, std::stop_token stop)
    : m_progress(progress), m_failures(failures), m_tally(tally), m_fetcher(document, std::move(stop)),
      m_resolver(&progress), m_targets(m_resolver)
{
}

FileNameConflictResolver::Decision PerInvoiceExport::SettleCompanion(const QString& suffix)
{
    const FileNameConflictResolver::Decision target = m_targets.SettleCompanion(suffix);
    // Only a skip is noted here; a cancel travels back in the decision, and the caller has to pass
    // it on to end the run.
    if (target.action == FileNameConflictResolver::Decision::Skip)
        m_invoiceSkipped = true;
    return target;
}

void PerInvoiceExport::Fail(const QString& what, const QString& reason, const QString& why)
{
    m_failures.Add(what, reason);
    // Later failures are still listed, but the first one alone explains the invoice in the tally.
    if (m_invoiceFailure.isEmpty())
        m_invoiceFailure = why.isEmpty() ? reason : why;
}

QString PerInvoiceExport::UnwrittenWhy(const ExportJob& job) const
{
    // A failure outranks a skip, and a skip outranks the files the invoice lacks.
    if (!m_invoiceFailure.isEmpty())
        return m_invoiceFailure;
    if (m_invoiceSkipped)
        return QStringLiteral("已跳过同名文件");
    return LackedFilesText(job);
}

QString LackedFilesText(const ExportJob& job)
{
    QStringList lacking;
    if (job.m_bExportVoucher)
        lacking << QStringLiteral("查验凭证");
    if (job.m_bExportAnnex)
        lacking << QStringLiteral("附件");
    return lacking.isEmpty() ? QStringLiteral("没有所选的文件") : QStringLiteral("没有") + lacking.join(QStringLiteral("和"));
}

JobOutcome PerInvoiceExport::Run(const ExportJob& job, const QString& chosenPath, const QString& ending,
                                 const QString& title, std::stop_token stop, const InvoiceWriter& writeInvoice)
{
    const int count = int(job.m_vecExportInvoices.size());
    StartExportProgress(m_progress, count, title);
    for (int i = 0; i < count; ++i) {
        const InvoiceInfo& invoice = job.m_vecExportInvoices[std::size_t(i)];
        const QString itemName = ExportItemName(invoice, i);
        switch (m_targets.Begin(chosenPath, ending, i + 1)) {
        case InvoiceFileTargets::Start::CancelExport:
            return JobOutcome::Stopped;
        case InvoiceFileTargets::Start::Skip:
            m_tally.unwritten.push_back({itemName, QStringLiteral("已跳过同名文件")});
            StepExportProgress(m_progress, i + 1, count);
            continue;
        case InvoiceFileTargets::Start::Write:
            break;
        }
        m_invoiceFiles = 0;
        m_invoiceFailure.clear();
        m_invoiceSkipped = false;
        const bool goOn = writeInvoice(invoice, i, itemName);
        // One written file is enough to count, even if the user cancels later in the same invoice.
        // An invoice cut short with no file is entered nowhere, so the tally can add up to less
        // than the job's count.
        if (m_invoiceFiles > 0)
            ++m_tally.written;
        else if (goOn && !stop.stop_requested())
            m_tally.unwritten.push_back({itemName, UnwrittenWhy(job)});
        // A stop during the last invoice also ends as Stopped, although no invoice is left.
        if (!goOn || stop.stop_requested())
            return JobOutcome::Stopped;
        StepExportProgress(m_progress, i + 1, count);
    }
    return JobOutcome::Completed;
}

bool PerInvoiceExport::WriteAttachments(const InvoiceInfo& invoice, const QString& itemName, const QString& fileEnding,
                                        const QString& unconvertibleMark, const AttachmentWriter& write)
{
    using Decision = FileNameConflictResolver::Decision;
    bool refused = false;
    const std::vector<QString> paths = m_fetcher.AttachmentPaths(invoice, &refused);
    // The box has told the service's answer; the end text must not call the invoice one without.
    if (refused && m_invoiceFailure.isEmpty())
        m_invoiceFailure = QStringLiteral("附件列表未能读取");
    for (std::size_t k = 0; k < paths.size(); ++k) {
        const QString& path = paths[k];
        const QString number = QString::number(k + 1);
        const bool convertible = ExportFileFetcher::IsPdfPath(path) || ExportFileFetcher::IsJpgPath(path);
        // The number is the place in the list, so a skip leaves a gap: with the second of three
        // skipped, 1 and 3 are offered for writing.
        const Decision target = SettleCompanion(
            convertible ? QStringLiteral("_附件") + number + fileEnding
                        : QStringLiteral("_附件%1_%2").arg(number, ServerFileEnding(path)) + unconvertibleMark + fileEnding);
        if (target.action == Decision::CancelExport)
            return false;
        if (target.action == Decision::Write)
            write(path, convertible, target.path, itemName + QStringLiteral(" 附件") + number);
    }
    return true;
}
