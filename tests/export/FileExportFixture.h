#pragma once
// The stand-in service, the document and the progress window that the PDF and image export
// tests run against, with helpers that store files on the service, script its answers, answer
// the name-conflict dialog and read back what an export wrote.

#include "PdfTestFiles.h"

#include "export/ExportJob.h"
#include "export/PerInvoiceExport.h"
#include "shell/CParvaneSysAgentDoc.h"
#include "shell/FakeShellServices.h"
#include "standin/StandinServer.h"
#include "support/ScopedResponders.h"
#include "uikit/CDlgProgress.h"
#include "uikit/ProgressJobRunner.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fileexport {

// What a run left to see.
struct ExportRun {
    JobOutcome outcome = JobOutcome::Failed;
    QStringList failures;
    QStringList opened;
    QStringList boxes;
    QStringList conflicts;  // "existing name -> offered new name" per conflict dialog shown
    PerInvoiceTally tally;  // files per invoice: what became of each invoice
};

// An answer to the name-conflict dialog.
struct ConflictAnswer {
    int choice = 1;          // CDlgCopyFile::Choice
    bool applyToAll = false;
    bool cancel = false;
};

enum class Kind { OnePdf, PdfFiles, Images };

class FileExportTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Stores bytes on the service under its path (scrambled on the wire, as the service does).
    void Store(const std::string& serverPath, const QByteArray& bytes);
    // The next attachment-list answer lists these service paths.
    void QueueAttachments(const std::vector<std::string>& serverPaths);
    // The file names asked of the download endpoint, in order.
    std::vector<std::string> Downloaded() const;

    // Runs the export of that kind; answers conflict dialogs from the queue; whileRunning runs
    // on the GUI thread every 10 ms while the dialog is open.
    ExportRun Export(Kind kind, const ExportJob& job, std::deque<ConflictAnswer> answers = {},
               std::function<void(CDlgProgress&)> whileRunning = {});

    // A job for the chosen path (one-file: the file; per-file: folder and name).
    ExportJob Job(Kind kind, std::vector<InvoiceInfo> invoices, const QString& chosen, bool invoice = true,
                  bool voucher = true, bool annex = true) const;

    // Whether the desktop has a program for the exported files.
    bool desktopOpens = true;
    standin::StandinServer server;
    testsupport::ScopedNetworkState network{true};
    FakeShellServices services;
    CParvaneSysAgentDoc document{services};
    QString folder;
};

// An invoice of the type with the picture, voucher and attachment-group paths.
InvoiceInfo Invoice(int type, const QString& imgPath, const QString& voucherPath = {}, const QString& annexid = {},
                    int collectionType = 1, const QString& number = {});

// A JPEG of the size at the dpi (red corner), a PNG, a PDF whose pages have these sizes in points.
QByteArray Jpeg(QSize pixels, int dpi);
QByteArray Png(QSize pixels, int dpi);
QByteArray Pdf(const std::vector<QSizeF>& pageSizes);

}  // namespace fileexport
