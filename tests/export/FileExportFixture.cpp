#include "FileExportFixture.h"

#include "export/CreateFileExports.h"
#include "export/HaruDocument.h"
#include "support/TestEnvironment.h"
#include "uikit/CDlgCopyFile.h"
#include "uikit/FailureReporter.h"

#include <QApplication>
#include <QTimer>

namespace fileexport {

void FileExportTest::SetUp()
{
    std::string error;
    // The base URL is read only after the server has started; if the start fails, the assertion
    // leaves here and the variable is not set.
    ASSERT_TRUE(server.start(&error)) << error;
    qputenv("TALVORIUM_SERVICE_URL", QByteArray::fromStdString(server.baseUrl()));
    folder = testsupport::FreshFolder(QStringLiteral("file-export"));
}

void FileExportTest::TearDown()
{
    // The variable belongs to the whole process, so tests that run later would otherwise still see
    // this server's address.
    qunsetenv("TALVORIUM_SERVICE_URL");
}

void FileExportTest::Store(const std::string& serverPath, const QByteArray& bytes)
{
    server.context().files.put(serverPath, bytes.toStdString(), true);
}

void FileExportTest::QueueAttachments(const std::vector<std::string>& serverPaths)
{
    std::string data;
    // The paths go into the JSON unescaped, so they must not hold quotes or backslashes. The comma
    // is written before every entry but the first, and an empty list gives "data":[].
    for (const std::string& path : serverPaths)
        data += (data.empty() ? "" : ",") + std::string(R"({"imgPath":")") + path + R"(","origFileName":"a.jpg"})";
    server.queueAnswer("/agent/bill/invoice/selAnnex",
                       standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":[)" + data + "]}"));
}

std::vector<std::string> FileExportTest::Downloaded() const
{
    std::vector<std::string> names;
    for (const standin::RecordedRequest& request : server.requestsFor("/download/downloadImg"))
        names.push_back(request.text("fileName").value_or(""));
    return names;
}

ExportJob FileExportTest::Job(Kind kind, std::vector<InvoiceInfo> invoices, const QString& chosen, bool invoice,
                              bool voucher, bool annex) const
{
    ExportJob job;
    job.m_vecExportInvoices = std::move(invoices);
    job.m_bExportInvoice = invoice;
    job.m_bExportVoucher = voucher;
    job.m_bExportAnnex = annex;
    const QString path = folder + QLatin1Char('/') + chosen;
    // Only the path fields of the requested kind are filled; those of the other kinds keep their
    // defaults. The per-file kinds also need the extension, which is held apart from the path.
    switch (kind) {
    case Kind::OnePdf: job.m_strExportPdfPath = path; break;
    case Kind::PdfFiles:
        job.m_strPdfExportPath = path;
        job.m_strPdfExportExt = QStringLiteral(".pdf");
        break;
    case Kind::Images:
        job.m_strImageExportPath = path;
        job.m_strImageExportExt = QStringLiteral(".jpg");
        break;
    }
    return job;
}

ExportRun FileExportTest::Export(Kind kind, const ExportJob& job, std::deque<ConflictAnswer> answers,
                           std::function<void(CDlgProgress&)> whileRunning)
{
    // These guards work only while they live, so they are created before the export starts and
    // read before the function returns.
    testsupport::ScopedFileOpener opener{desktopOpens};
    testsupport::ScopedMessageResponder boxes;
    FailureReporter failures;
    CDlgProgress dialog;
    ProgressJobRunner runner(dialog);
    ExportRun run;
    // Ends the dialog as soon as the worker returned, keeping the worker's outcome.
    QObject::connect(&runner, &ProgressJobRunner::workerFinished, &dialog, [&dialog] {
        // The dialog may already be closed, for example when the test's hook cancelled it;
        // accepting it then would overwrite that result.
        if (dialog.isVisible())
            dialog.accept();
    });
    QTimer driver;
    int ticks = 0;
    QObject::connect(&driver, &QTimer::timeout, &dialog, [&] {
        // With a tick every 10 ms this limit is reached after about 30 seconds. It turns a hanging
        // export into a failed test.
        if (++ticks > 3000) {
            ADD_FAILURE() << "the export did not end";
            dialog.reject();
        }
        // A conflict dialog is modal, so it is handled first and the tick ends there; the test's
        // hook does not run in that tick.
        if (auto* conflict = qobject_cast<CDlgCopyFile*>(QApplication::activeModalWidget())) {
            run.conflicts << conflict->m_strFileName + QStringLiteral(" -> ") + conflict->m_strReName;
            // A conflict the test did not plan for is cancelled as well as reported, since the
            // export would otherwise wait for an answer.
            if (answers.empty()) {
                ADD_FAILURE() << "unexpected conflict for " << conflict->m_strFileName.toStdString();
                conflict->reject();
                return;
            }
            // The answer is copied because removing it from the queue would leave a reference
            // dangling.
            const ConflictAnswer answer = answers.front();
            answers.pop_front();
            if (answer.cancel) {
                conflict->reject();
                return;
            }
            // The choice and the apply-to-all flag must be in place before accepting, as that
            // closes the dialog and lets the export go on.
            conflict->m_nChoice = answer.choice;
            conflict->m_bApplyToAll = answer.applyToAll;
            conflict->accept();
            return;
        }
        if (whileRunning && dialog.isVisible())
            whileRunning(dialog);
    });
    // The timer has to run before the export is called: the call returns only when the export is
    // over, and until then the ticks are the only way to act on the dialogs.
    driver.start(10);
    switch (kind) {
    case Kind::OnePdf: run.outcome = CreateExportPdf(job, document, runner, failures, run.tally); break;
    case Kind::PdfFiles: run.outcome = CreateExportPdfFiles(job, document, runner, failures, run.tally); break;
    case Kind::Images: run.outcome = CreateExportImages(job, document, runner, failures, run.tally); break;
    }
    driver.stop();
    // Answers left over mean that fewer conflicts came up than the test expected.
    EXPECT_TRUE(answers.empty()) << answers.size() << " conflict answers left";
    run.failures = failures.Items();
    run.opened = opener.openedFiles();
    run.boxes = boxes.texts();
    return run;
}

InvoiceInfo Invoice(int type, const QString& imgPath, const QString& voucherPath, const QString& annexid,
                    int collectionType, const QString& number)
{
    InvoiceInfo invoice;
    invoice.invoiceTypeCode = type;
    invoice.imgPath = imgPath;
    invoice.voucherPath = voucherPath;
    invoice.annexid = annexid;
    invoice.collectionTypeCode = collectionType;
    invoice.invoiceTexts[InvoiceText::invoiceNumber] = number;
    return invoice;
}

QByteArray Jpeg(QSize pixels, int dpi)
{
    return pdftest::PictureBytes(pixels, dpi, "jpeg");
}

QByteArray Png(QSize pixels, int dpi)
{
    return pdftest::PictureBytes(pixels, dpi, "png");
}

QByteArray Pdf(const std::vector<QSizeF>& pageSizes)
{
    HaruDocument pdf;
    // Every page carries the same small picture; only the page size differs, taken from the list
    // in order.
    for (const QSizeF& size : pageSizes)
        pdf.AddPicturePage(Jpeg(QSize(60, 40), 96), PdfPageSize{size.width(), size.height(), false});
    return pdf.Bytes();
}

}  // namespace fileexport
