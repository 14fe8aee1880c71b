// Arbitrary bytes as the downloaded invoice, voucher and attachment files of one invoice, through
// the one-file PDF road and the PDF-files road against the stand-in on loopback. The first byte
// chooses the invoice type and whether each stored name ends in pdf, jpg or png; two length
// bytes split the rest into the three files. Every run must leave the private work folder
// empty, every file written must be a PDF (a PDF voucher: the service's bytes), and the one
// document may hold at most the pages asked.
#include "WidgetFuzzApplication.h"
#include "export/ExportJob.h"
#include "export/ExportPdf.h"
#include "export/ExportPdfFiles.h"
#include "export/HaruDocument.h"
#include "export/PerInvoiceExport.h"
#include "foundation/CCommonTool.h"
#include "platform/NetworkProbe.h"
#include "shell/CParvaneSysAgentDoc.h"
#include "shell/FakeShellServices.h"
#include "standin/StandinServer.h"
#include "uikit/CDlgProgress.h"
#include "uikit/FailureReporter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Kinds with small paper, so the face drawn for an unreadable picture keeps the runs quick; both
// orientations of paper are among them.
const int kTypeCodes[] = {20, 25, 11, 23};
const char* const kEndings[] = {".pdf", ".jpg", ".png"};

struct Harness {
    standin::StandinServer server;
    FakeShellServices services;
    std::unique_ptr<CParvaneSysAgentDoc> document;
    QTemporaryDir output;

    Harness()
    {
        if (!server.start())
            std::abort();
        qputenv("TALVORIUM_SERVICE_URL", QByteArray::fromStdString(server.baseUrl()));
        platform::SetNetworkProbe([] { return true; });
        document = std::make_unique<CParvaneSysAgentDoc>(services);
    }
};

std::string Piece(const uint8_t*& data, size_t& size, size_t wanted)
{
    const size_t taken = std::min(wanted, size);
    std::string piece(reinterpret_cast<const char*>(data), taken);
    data += taken;
    size -= taken;
    return piece;
}

bool IsPdfFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(5) == "%PDF-";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    // The service and the document stay up for the whole run.
    static Harness& harness = *new Harness;

    const uint8_t choice = data[0];
    const size_t invoiceSize = data[1] * 64u, voucherSize = data[2] * 64u;
    data += 3;
    size -= 3;
    const std::string invoiceName = std::string("inv/i") + kEndings[choice % 3];
    const std::string voucherName = std::string("vou/v") + kEndings[(choice / 3) % 3];
    const std::string attachmentName = std::string("ann/a") + kEndings[(choice / 9) % 3];
    standin::FileStore& files = harness.server.context().files;
    files.put(invoiceName, Piece(data, size, invoiceSize), true);
    const std::string voucher = Piece(data, size, voucherSize);
    files.put(voucherName, voucher, true);
    files.put(attachmentName, Piece(data, size, size), true);

    ExportJob job;
    InvoiceInfo invoice;
    invoice.invoiceTypeCode = kTypeCodes[(choice / 27) % std::size(kTypeCodes)];
    invoice.imgPath = QString::fromStdString(invoiceName);
    invoice.voucherPath = QString::fromStdString(voucherName);
    invoice.annexid = QStringLiteral("1");
    job.m_vecExportInvoices = {invoice};
    job.m_bExportInvoice = job.m_bExportVoucher = job.m_bExportAnnex = true;
    const QString folder = harness.output.path();
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    job.m_strPdfExportPath = folder + QStringLiteral("/inv");
    job.m_strPdfExportExt = QStringLiteral(".pdf");

    const std::string attachments =
        R"({"code":0,"msg":"","data":[{"imgPath":")" + attachmentName + R"("},{"imgPath":")" + invoiceName + R"("}]})";
    CDlgProgress progress;
    FailureReporter failures;

    harness.server.queueAnswer("/agent/bill/invoice/selAnnex", standin::ScriptedAnswer::Json(attachments));
    HaruDocument pdf;
    PerInvoiceTally oneFileTally;
    ExportPdf(job, *harness.document, pdf, {}, progress, failures, oneFileTally);
    if (pdf.PageCount() > 4)  // invoice, voucher, two attachments
        std::abort();
    // Every invoice is either counted or named with why, and only one with a page is counted.
    if (oneFileTally.written + int(oneFileTally.unwritten.size()) != int(job.m_vecExportInvoices.size()) ||
        (oneFileTally.written > 0 && pdf.PageCount() == 0))
        std::abort();
    if (pdf.PageCount() > 0 && !pdf.SaveTo(folder + QStringLiteral("/one.pdf")))
        std::abort();

    harness.server.queueAnswer("/agent/bill/invoice/selAnnex", standin::ScriptedAnswer::Json(attachments));
    QStringList written;
    PerInvoiceTally tally;
    ExportPdfFiles(job, *harness.document, {}, progress, failures, written, tally);
    for (const QString& file : QDir(folder).entryList(QDir::Files)) {
        const QString path = folder + QLatin1Char('/') + file;
        // A PDF voucher is kept as the service delivers it; every other file is made here.
        if (file.endsWith(QStringLiteral("_查验凭证.pdf")) && voucherName.ends_with(".pdf")) {
            QFile stored(path);
            if (!stored.open(QIODevice::ReadOnly) || stored.readAll().toStdString() != voucher)
                std::abort();
        } else if (!IsPdfFile(path)) {
            std::abort();
        }
    }
    if (!QDir(theCommonTool.GetTempWorkPath()).isEmpty())
        std::abort();  // a work file outlived its step
    return 0;
}
