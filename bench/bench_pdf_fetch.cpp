// The picture fetcher's PDF road (download from the stand-in over HTTPS, first page at 300 dpi
// to JPEG) against curl followed by `pdftoppm -r 300 -jpeg` on the same files in one run. Two
// documents: a drawn invoice (lines and text on a 240 x 140 mm page) and a scanned A4 page (one
// 300 dpi JPEG). Goal: our time at most 0.7 of theirs. The ratios (our time / their time, wall
// and CPU of the whole process tree) are printed at the end.
#include "BenchRatios.h"
#include "imaging/ImageFetcher.h"
#include "platform/NetworkProbe.h"
#include "standin/LoopbackCertificates.h"
#include "standin/StandinServer.h"
#include "support/HaruPdfBytes.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <hpdf.h>

#include <cstdio>
#include <string>

namespace {

constexpr float kPointsPerMm = 72.0f / 25.4f;

// An invoice as a service draws it: a framed table of goods lines with texts and amounts.
std::string DrawnInvoicePdf()
{
    HPDF_Doc doc = HPDF_New(testsupport::IgnoreHpdfError, nullptr);
    HPDF_SetCompressionMode(doc, HPDF_COMP_ALL);
    HPDF_Page page = HPDF_AddPage(doc);
    const float width = 240 * kPointsPerMm, height = 140 * kPointsPerMm;
    HPDF_Page_SetWidth(page, width);
    HPDF_Page_SetHeight(page, height);
    HPDF_Page_SetRGBStroke(page, 0.6f, 0.3f, 0.1f);
    HPDF_Page_SetLineWidth(page, 0.8f);
    HPDF_Page_Rectangle(page, 20, 20, width - 40, height - 80);
    for (int row = 1; row < 12; ++row) {
        HPDF_Page_MoveTo(page, 20, 20 + row * (height - 80) / 12);
        HPDF_Page_LineTo(page, width - 20, 20 + row * (height - 80) / 12);
    }
    for (const float x : {180.0f, 300.0f, 380.0f, 460.0f, 560.0f}) {
        HPDF_Page_MoveTo(page, x, 20);
        HPDF_Page_LineTo(page, x, height - 60);
    }
    HPDF_Page_Stroke(page);
    HPDF_Font font = HPDF_GetFont(doc, "Helvetica", nullptr);
    HPDF_Page_BeginText(page);
    HPDF_Page_SetFontAndSize(page, font, 16);
    HPDF_Page_TextOut(page, width / 2 - 90, height - 35, "VALUE ADDED TAX INVOICE");
    HPDF_Page_SetFontAndSize(page, font, 8);
    for (int row = 0; row < 12; ++row) {
        const float y = 26 + row * (height - 80) / 12;
        char line[96];
        std::snprintf(line, sizeof line, "Goods line %02d  office paper A4 80g, 5 packs", row + 1);
        HPDF_Page_TextOut(page, 26, y, line);
        std::snprintf(line, sizeof line, "%d.%02d", 100 + row * 37, row * 7 % 100);
        HPDF_Page_TextOut(page, 306, y, line);
        HPDF_Page_TextOut(page, 386, y, "13%");
        std::snprintf(line, sizeof line, "%d.%02d", 13 + row * 5, row * 11 % 100);
        HPDF_Page_TextOut(page, 466, y, line);
    }
    HPDF_Page_EndText(page);
    return testsupport::SavedPdf(doc);
}

// A scanned A4 page: one 2480 x 3508 JPEG with some drawing on it, placed over the whole page.
std::string ScannedPagePdf()
{
    QImage scan(2480, 3508, QImage::Format_RGB32);
    scan.fill(Qt::white);
    {
        QPainter painter(&scan);
        painter.setPen(QPen(Qt::darkRed, 6));
        for (int y = 400; y < 3300; y += 120)
            painter.drawLine(200, y, 2280, y);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 40));
        for (int y = 460; y < 3300; y += 240)
            painter.drawText(260, y, QStringLiteral("Goods line %1  office paper A4 80g  123.45").arg(y));
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    scan.save(&buffer, "JPEG", 85);

    HPDF_Doc doc = HPDF_New(testsupport::IgnoreHpdfError, nullptr);
    HPDF_Image image = HPDF_LoadJpegImageFromMem(doc, reinterpret_cast<const HPDF_BYTE*>(jpeg.constData()), HPDF_UINT(jpeg.size()));
    HPDF_Page page = HPDF_AddPage(doc);
    const float width = 2480 * 72.0f / 300, height = 3508 * 72.0f / 300;
    HPDF_Page_SetWidth(page, width);
    HPDF_Page_SetHeight(page, height);
    HPDF_Page_DrawImage(page, image, 0, 0, width, height);
    return testsupport::SavedPdf(doc);
}

struct Service {
    QTemporaryDir folder;
    standin::LoopbackCertificates certificates;
    std::unique_ptr<standin::StandinServer> server;
    std::string caFile;

    bool Start()
    {
        std::string error;
        if (!folder.isValid() || !standin::LoopbackCertificates::Create(folder.path().toStdString(), &certificates, &error)) {
            std::fprintf(stderr, "cannot make certificates: %s\n", error.c_str());
            return false;
        }
        standin::StandinConfig config;
        config.tlsCertFile = certificates.certFile;
        config.tlsKeyFile = certificates.keyFile;
        server = std::make_unique<standin::StandinServer>(config);
        if (!server->start(&error)) {
            std::fprintf(stderr, "cannot start the stand-in: %s\n", error.c_str());
            return false;
        }
        // The fetcher asks for the scrambled copy the service sends; curl gets the same bytes
        // plain, as it cannot undo the scramble.
        for (const auto& [name, bytes] : {std::pair{"invoice", DrawnInvoicePdf()}, std::pair{"scan", ScannedPagePdf()}}) {
            server->context().files.put(std::string("/bench/") + name + ".pdf", bytes, true);
            server->context().files.put(std::string("/bench/plain-") + name + ".pdf", bytes, false);
        }
        qputenv("TALVORIUM_SERVICE_URL", QByteArray::fromStdString(server->baseUrl()));
        qputenv("TALVORIUM_CA_FILE", QByteArray::fromStdString(certificates.caFile));
        platform::SetNetworkProbe([] { return true; });
        return true;
    }
};

Service* g_service = nullptr;

void Ours(benchmark::State& state, const char* name)
{
    const QString serverPath = QStringLiteral("/bench/%1.pdf").arg(QLatin1String(name));
    const double start = bench::TreeCpuSeconds();
    for (auto _ : state) {
        const ImageFetcher::Result result = ImageFetcher::Fetch(serverPath, ImageFetcher::NameRule::CutOfdPair);
        if (!result.ok)
            state.SkipWithError("fetch failed");
        ImageFetcher::Discard(result);
    }
    bench::ReportCpu(state, bench::TreeCpuSeconds() - start);
}

bool RunTool(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.setStandardOutputFile(QProcess::nullDevice());
    tool.start(program, arguments);
    return tool.waitForFinished(300000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

void CurlAndPdftoppm(benchmark::State& state, const char* name)
{
    const QString url = QString::fromStdString(g_service->server->baseUrl()) + QStringLiteral("/download/downloadImg");
    const QString pdf = g_service->folder.filePath(QStringLiteral("reference.pdf"));
    const QString picture = g_service->folder.filePath(QStringLiteral("reference"));
    const double start = bench::TreeCpuSeconds();
    for (auto _ : state) {
        const bool done = RunTool("curl", {"-sf", "--cacert", QString::fromStdString(g_service->certificates.caFile), "-o", pdf, "--data",
                                           QStringLiteral("fileName=/bench/plain-%1.pdf").arg(QLatin1String(name)), url})
                       && RunTool("pdftoppm", {"-r", "300", "-jpeg", "-f", "1", "-l", "1", "-singlefile", pdf, picture});
        if (!done)
            state.SkipWithError("curl or pdftoppm failed");
        QFile::remove(pdf);
        QFile::remove(picture + ".jpg");
    }
    bench::ReportCpu(state, bench::TreeCpuSeconds() - start);
}

void OursInvoice(benchmark::State& state) { Ours(state, "invoice"); }
void ToolsInvoice(benchmark::State& state) { CurlAndPdftoppm(state, "invoice"); }
void OursScan(benchmark::State& state) { Ours(state, "scan"); }
void ToolsScan(benchmark::State& state) { CurlAndPdftoppm(state, "scan"); }

}  // namespace

BENCHMARK(OursInvoice)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(ToolsInvoice)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(OursScan)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(ToolsScan)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

int main(int argc, char** argv)
{
    // The scanned page's text is drawn with fonts, which want a GUI application.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Service service;
    if (!service.Start())
        return 1;
    g_service = &service;
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("OursInvoice", "ToolsInvoice", "at most 0.70");
    reporter.PrintRatio("OursScan", "ToolsScan", "at most 0.70");
    benchmark::Shutdown();
    g_service = nullptr;
    return 0;
}
