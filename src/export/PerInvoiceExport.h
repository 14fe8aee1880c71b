#pragma once
// The run shared by the exports of files per invoice (PDF files, image files): for each
// invoice of the job its file name is settled (a skipped invoice still advances the progress),
// then the kind's writer makes its files; the stop is tested between invoices. Also the
// attachments' files of an invoice, named after their place in the service's list. Worker
// thread.

#include "export/ExportFileFetcher.h"
#include "export/InvoiceFileTargets.h"

#include "uikit/FileNameConflictResolver.h"
#include "uikit/ProgressJobRunner.h"

#include <functional>

class CDlgProgress;
class FailureReporter;
struct ExportJob;

class PerInvoiceExport
{
public:
    // stop is the export's: Run tests it between invoices, the fetcher ends a download with it.
    PerInvoiceExport(CParvaneSysAgentDoc& document, CDlgProgress& progress, FailureReporter& failures,
                     std::stop_token stop);

    // Makes the files of one invoice whose name is settled; false when the user cancelled.
    using InvoiceWriter = std::function<bool(const InvoiceInfo& invoice, int index, const QString& itemName)>;
    // Completed when every invoice was handled; Stopped on a stop or a cancelled conflict.
    JobOutcome Run(const ExportJob& job, const QString& chosenPath, const QString& ending, const QString& title,
                   std::stop_token stop, const InvoiceWriter& writeInvoice);

    // Writes one attachment to its settled target.
    using AttachmentWriter = std::function<void(const QString& serverPath, bool convertible, const QString& target,
                                                const QString& what)>;
    // The files of the invoice's attachments: "_附件k" + fileEnding for a PDF or JPEG, else
    // "_附件k_" + its ending + unconvertibleMark + fileEnding. False when the user cancelled.
    bool WriteAttachments(const InvoiceInfo& invoice, const QString& itemName, const QString& fileEnding,
                          const QString& unconvertibleMark, const AttachmentWriter& write);

    const ExportFileFetcher& Fetcher() const { return m_fetcher; }
    InvoiceFileTargets& Targets() { return m_targets; }
    FailureReporter& Failures() { return m_failures; }

private:
    CDlgProgress& m_progress;
    FailureReporter& m_failures;
    const ExportFileFetcher m_fetcher;
    FileNameConflictResolver m_resolver;
    InvoiceFileTargets m_targets;
};
