#pragma once
// The run shared by the exports of files per invoice (PDF files, image files): for each
// invoice of the job its file name is settled (a skipped invoice still advances the progress),
// then the kind's writer makes its files; the stop is tested between invoices. Also the
// attachments' files of an invoice, named after their place in the service's list. It keeps
// the tally of what each invoice gave, so the end text counts what was written, not what was
// asked for. Worker thread.

#include "export/ExportFileFetcher.h"
#include "export/InvoiceFileTargets.h"

#include "uikit/FileNameConflictResolver.h"
#include "uikit/ProgressJobRunner.h"

#include <functional>
#include <vector>

class CDlgProgress;
class FailureReporter;
struct ExportJob;

// What a run of files per invoice made of the invoices it went through.
struct PerInvoiceTally
{
    // An invoice of which no file was written: its name (ExportItemName) and why, in the
    // user's words.
    struct Unwritten
    {
        QString name;
        QString why;
    };
    int written = 0;  // invoices of which at least one file was written
    std::vector<Unwritten> unwritten;
};

// Why an invoice gave nothing where none of its chosen files failed: the companions it lacks
// ("没有查验凭证和附件"). An invoice's own picture is always made (a face is drawn where no
// picture comes), so only a job without it can leave an invoice with nothing.
QString LackedFilesText(const ExportJob& job);

class PerInvoiceExport
{
public:
    // stop is the export's: Run tests it between invoices, the fetcher ends a download with it.
    // tally receives what became of each invoice Run went through.
    PerInvoiceExport(CParvaneSysAgentDoc& document, CDlgProgress& progress, FailureReporter& failures,
                     PerInvoiceTally& tally, std::stop_token stop);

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

    // A companion's target of the invoice in hand (InvoiceFileTargets::SettleCompanion); a
    // companion the user chose to skip is kept in the invoice's tally.
    FileNameConflictResolver::Decision SettleCompanion(const QString& suffix);
    // A file of the invoice in hand was written.
    void Wrote() { ++m_invoiceFiles; }
    // A file of the invoice in hand could not be made: named in the failures with reason; why
    // (the reason where empty) tells why the invoice gave nothing when none of its files gets
    // written, in words that need not name the file again.
    void Fail(const QString& what, const QString& reason, const QString& why = {});

    const ExportFileFetcher& Fetcher() const { return m_fetcher; }
    InvoiceFileTargets& Targets() { return m_targets; }

private:
    // Why nothing of the invoice was written, once its writer returned.
    QString UnwrittenWhy(const ExportJob& job) const;

    CDlgProgress& m_progress;
    FailureReporter& m_failures;
    PerInvoiceTally& m_tally;
    int m_invoiceFiles = 0;          // files written of the invoice in hand
    QString m_invoiceFailure;        // the first failure's reason of the invoice in hand
    bool m_invoiceSkipped = false;   // the user skipped a file of the invoice in hand
    const ExportFileFetcher m_fetcher;
    FileNameConflictResolver m_resolver;
    InvoiceFileTargets m_targets;
};
