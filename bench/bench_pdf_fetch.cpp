// The picture fetcher's PDF road, ImageFetcher::Fetch as the viewer pages and exports call it
// (download from the stand-in over HTTPS on the pooled connection, the first page at 300 dpi to
// a JPEG by CPdfPageRenderer::PdfPageToImage), against curl and pdftoppm doing the same: one curl
// run fetching the documents over one kept-alive connection, then `pdftoppm -r 300 -jpeg
// -jpegopt quality=60 -singlefile` per document with its process start (timed on an empty page
// and subtracted) left out. Two documents, five fetches of each a round: a drawn invoice (lines and
// text on a 240 x 140 mm page), whose page both sides render, and a scanned A4 page (one 300 dpi
// JPEG). Seven rounds a side, taking turns, both sides warmed alike; each side counts by its median.
// Goals: the drawn invoice at most 1.0x, the scanned page at most 0.7x the tools' time.
#include "BenchRatios.h"
#include "imaging/ImageFetcher.h"
#include "platform/NetworkProbe.h"
#include "standin/LoopbackCertificates.h"
#include "standin/StandinServer.h"
#include "support/HaruPdfBytes.h"
#include "support/ScannedPagePdf.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <hpdf.h>

#include <algorithm>
#include <cstdio>
#include <vector>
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
        for (const auto& [name, bytes] : {std::pair{"invoice", DrawnInvoicePdf()}, std::pair{"scan", testsupport::ScannedPagesPdf(1)}}) {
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
constexpr int kFetchesPerRound = 5;

void Ours(benchmark::State& state, const char* name)
{
    const QString serverPath = QStringLiteral("/bench/%1.pdf").arg(QLatin1String(name));
    const double start = bench::TreeCpuSeconds();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (int fetch = 0; fetch < kFetchesPerRound; ++fetch) {
            const ImageFetcher::Result result = ImageFetcher::Fetch(serverPath, ImageFetcher::NameRule::CutOfdPair);
            if (!result.ok)
                state.SkipWithError("fetch failed");
            ImageFetcher::Discard(result);
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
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

QStringList PdftoppmArguments(const QString& pdf, const QString& picture)
{
    return {"-r", "300", "-jpeg", "-jpegopt", "quality=60", "-f", "1", "-l", "1", "-singlefile", pdf, picture};
}

// The wall time of pdftoppm's start: its median over runs on a one-point page, which it opens
// and renders in no time. The page draws one letter in the invoice's font, so the start includes
// finding that font on the system, which our process has done before its rounds.
double PdftoppmStartSeconds()
{
    const QString pdf = g_service->folder.filePath(QStringLiteral("point.pdf"));
    {
        QFile file(pdf);
        HPDF_Doc doc = HPDF_New(testsupport::IgnoreHpdfError, nullptr);
        HPDF_Page page = HPDF_AddPage(doc);
        HPDF_Page_SetWidth(page, 1);
        HPDF_Page_SetHeight(page, 1);
        HPDF_Page_BeginText(page);
        HPDF_Page_SetFontAndSize(page, HPDF_GetFont(doc, "Helvetica", nullptr), 1);
        HPDF_Page_TextOut(page, 0, 0, "V");
        HPDF_Page_EndText(page);
        const std::string bytes = testsupport::SavedPdf(doc);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes.data(), qint64(bytes.size()));
    }
    std::vector<double> runs;
    for (int run = 0; run < 15; ++run) {
        QElapsedTimer timer;
        timer.start();
        RunTool("pdftoppm", PdftoppmArguments(pdf, g_service->folder.filePath(QStringLiteral("point"))));
        runs.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

double g_pdftoppmStart = 0;

void CurlAndPdftoppm(benchmark::State& state, const char* name)
{
    const QString url = QString::fromStdString(g_service->server->baseUrl()) + QStringLiteral("/download/downloadImg");
    QStringList curl = {"-sf", "--cacert", QString::fromStdString(g_service->certificates.caFile)};
    QStringList pdfs;
    for (int fetch = 0; fetch < kFetchesPerRound; ++fetch) {
        pdfs << g_service->folder.filePath(QStringLiteral("reference-%1.pdf").arg(fetch));
        if (fetch > 0)
            curl << "--next" << "-sf" << "--cacert" << QString::fromStdString(g_service->certificates.caFile);
        curl << "-o" << pdfs.back() << "--data" << QStringLiteral("fileName=/bench/plain-%1.pdf").arg(QLatin1String(name)) << url;
    }
    const QString picture = g_service->folder.filePath(QStringLiteral("reference"));
    double curlSeconds = 0;
    const double start = bench::TreeCpuSeconds();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        bool done = RunTool("curl", curl);
        curlSeconds += double(timer.nsecsElapsed()) / 1e9;
        for (const QString& pdf : pdfs)
            done = done && RunTool("pdftoppm", PdftoppmArguments(pdf, picture));
        const double seconds = double(timer.nsecsElapsed()) / 1e9 - kFetchesPerRound * g_pdftoppmStart;
        state.SetIterationTime(std::max(seconds, 1e-6));
        if (!done)
            state.SkipWithError("curl or pdftoppm failed");
        for (const QString& pdf : pdfs)
            QFile::remove(pdf);
        QFile::remove(picture + ".jpg");
    }
    bench::ReportCpu(state, bench::TreeCpuSeconds() - start);
    state.counters["curl_ms"] = curlSeconds * 1e3 / double(state.iterations());
}

void OursInvoice(benchmark::State& state) { Ours(state, "invoice"); }
void ToolsInvoice(benchmark::State& state) { CurlAndPdftoppm(state, "invoice"); }
void OursScan(benchmark::State& state) { Ours(state, "scan"); }
void ToolsScan(benchmark::State& state) { CurlAndPdftoppm(state, "scan"); }

}  // namespace

BENCHMARK(OursInvoice)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(ToolsInvoice)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(OursScan)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(ToolsScan)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)->UseManualTime();

int main(int argc, char** argv)
{
    // The scanned page's text is drawn with fonts, which want a GUI application.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    bench::InterleavedArguments arguments(argc, argv);
    benchmark::Initialize(arguments.count(), arguments.values());
    Service service;
    if (!service.Start())
        return 1;
    g_service = &service;
    g_pdftoppmStart = PdftoppmStartSeconds();
    std::printf("pdftoppm's start, subtracted from each of its runs: %.1f ms\n", g_pdftoppmStart * 1e3);
    // Both sides warmed alike: one untimed round each.
    for (const char* name : {"invoice", "scan"}) {
        const ImageFetcher::Result result = ImageFetcher::Fetch(QStringLiteral("/bench/%1.pdf").arg(QLatin1String(name)), ImageFetcher::NameRule::CutOfdPair);
        ImageFetcher::Discard(result);
        const QString pdf = service.folder.filePath(QStringLiteral("warm.pdf"));
        RunTool("curl", {"-sf", "--cacert", QString::fromStdString(service.certificates.caFile), "-o", pdf, "--data",
                         QStringLiteral("fileName=/bench/plain-%1.pdf").arg(QLatin1String(name)),
                         QString::fromStdString(service.server->baseUrl()) + QStringLiteral("/download/downloadImg")});
        RunTool("pdftoppm", PdftoppmArguments(pdf, service.folder.filePath(QStringLiteral("warm"))));
    }
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char* how = "5 fetches a round; curl keeps one connection for the 5, pdftoppm's start subtracted; medians of 7 rounds a side, taking turns";
    bench::PrintGoal("drawn invoice PDF fetched and its page made a JPEG", reporter.wall("OursInvoice"), reporter.wall("ToolsInvoice"), "ms",
                     bench::Goal::AtMost(1.0), how);
    bench::PrintGoal("scanned PDF fetched and its page made a JPEG", reporter.wall("OursScan"), reporter.wall("ToolsScan"), "ms",
                     bench::Goal::AtMost(0.7), how);
    benchmark::Shutdown();
    g_service = nullptr;
    return 0;
}
