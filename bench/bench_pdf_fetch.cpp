// The picture fetcher's PDF road, ImageFetcher::Fetch as an invoice's print-out fetches its
// pictures (download from the stand-in over HTTPS, the first page at 300 dpi to a JPEG by the
// print-out's one page helper, started while the first document downloads and kept for the rest:
// PdfPageChild::PdfPageToImage), against command-line tools doing the same work on the same
// bytes: one curl run fetching the documents over one kept-alive connection, then per document
// `pdftoppm -r 300 -jpeg -jpegopt quality=60 -singlefile` for a drawn page, which both sides
// render, or `pdfimages -j` for a scanned page, whose JPEG both sides keep as it is. Two
// documents, five fetches of each a round: a drawn invoice (lines and text on a 240 x 140 mm page)
// and a scanned A4 page (one 300 dpi JPEG). Every round is made of fresh processes on both sides
// (ours: this bench started again with --round), timed whole from their start to their end, both
// cold alike after one untimed round each. Seven rounds a side, taking turns; medians.
// Goals: the drawn invoice at most 1.2x the tools' time, the scanned page at most 1.5x.
#include "BenchRatios.h"
#include "imaging/ImageFetcher.h"
#include "imaging/PdfPageChild.h"
#include "platform/NetworkProbe.h"
#include "standin/LoopbackCertificates.h"
#include "standin/StandinServer.h"
#include "support/HaruPdfBytes.h"
#include "support/ScannedPagePdf.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <hpdf.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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

// One round of ours, in a process of its own: five fetches of the document, as one print-out.
int RunRound(const char* name)
{
    platform::SetNetworkProbe([] { return true; });
    const QString serverPath = QStringLiteral("/bench/%1.pdf").arg(QLatin1String(name));
    PdfPageChild pages;
    for (int fetch = 0; fetch < kFetchesPerRound; ++fetch) {
        const ImageFetcher::Result result = ImageFetcher::Fetch(serverPath, ImageFetcher::NameRule::CutOfdPair, pages);
        if (!result.ok)
            return 1;
        ImageFetcher::Discard(result);
    }
    return 0;
}

void Ours(benchmark::State& state, const char* name) { bench::RunProcesses(state, {bench::OwnExecutable(), "--round", name}); }

// The tools' round: curl fetching the five copies over one connection, then the page tool on
// each; its wall seconds and those of curl alone.
double ToolsRound(const char* name, bool* ok, double* curlSeconds)
{
    const std::string url = g_service->server->baseUrl() + "/download/downloadImg";
    const std::string caFile = g_service->certificates.caFile;
    std::vector<std::string> curl = {"curl"};
    std::vector<std::string> pdfs;
    for (int fetch = 0; fetch < kFetchesPerRound; ++fetch) {
        pdfs.push_back(g_service->folder.filePath(QStringLiteral("reference-%1.pdf").arg(fetch)).toStdString());
        if (fetch > 0)
            curl.push_back("--next");
        for (const std::string& argument : {std::string("-sf"), std::string("--cacert"), caFile, std::string("-o"), pdfs.back(),
                                            std::string("--data"), "fileName=/bench/plain-" + std::string(name) + ".pdf", url})
            curl.push_back(argument);
    }
    const bool scanned = std::strcmp(name, "scan") == 0;
    const std::string picture = g_service->folder.filePath(QStringLiteral("reference")).toStdString();
    bool done = false;
    double seconds = bench::TimeProcess(curl, &done);
    *curlSeconds = seconds;
    for (const std::string& pdf : pdfs) {
        bool toolDone = false;
        seconds += bench::TimeProcess(scanned ? std::vector<std::string>{"pdfimages", "-j", "-f", "1", "-l", "1", pdf, picture}
                                              : std::vector<std::string>{"pdftoppm", "-r", "300", "-jpeg", "-jpegopt", "quality=60",
                                                                         "-f", "1", "-l", "1", "-singlefile", pdf, picture},
                                      &toolDone);
        done = done && toolDone;
        std::remove(pdf.c_str());
    }
    *ok = done;
    return seconds;
}

void Tools(benchmark::State& state, const char* name)
{
    double curlTotal = 0;
    const double cpuStart = bench::CpuSeconds(RUSAGE_CHILDREN);
    for (auto _ : state) {
        bool ok = false;
        double curlSeconds = 0;
        state.SetIterationTime(ToolsRound(name, &ok, &curlSeconds));
        curlTotal += curlSeconds;
        if (!ok)
            state.SkipWithError("curl or the page tool failed");
    }
    bench::ReportCpu(state, bench::CpuSeconds(RUSAGE_CHILDREN) - cpuStart);
    state.counters["curl_ms"] = curlTotal * 1e3 / double(state.iterations());
}

void OursInvoice(benchmark::State& state) { Ours(state, "invoice"); }
void ToolsInvoice(benchmark::State& state) { Tools(state, "invoice"); }
void OursScan(benchmark::State& state) { Ours(state, "scan"); }
void ToolsScan(benchmark::State& state) { Tools(state, "scan"); }

}  // namespace

BENCHMARK(OursInvoice)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(ToolsInvoice)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(OursScan)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(ToolsScan)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)->UseManualTime();

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--round") == 0) {
        // The program fetches with its application object made; the round makes the lightest one.
        QCoreApplication app(argc, argv);
        return RunRound(argv[2]);
    }
    // The scanned page's text is drawn with fonts, which want a GUI application.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    bench::InterleavedArguments arguments(argc, argv);
    benchmark::Initialize(arguments.count(), arguments.values());
    // The service's address and CA file reach the rounds of ours through the environment.
    Service service;
    if (!service.Start())
        return 1;
    g_service = &service;
    // One untimed round of each side, so that both find the programs and files in the page cache.
    for (const char* name : {"invoice", "scan"}) {
        bool oursOk = false, toolsOk = false;
        double curlSeconds = 0;
        bench::TimeProcess({bench::OwnExecutable(), "--round", name}, &oursOk);
        ToolsRound(name, &toolsOk, &curlSeconds);
        if (!oursOk || !toolsOk) {
            std::fprintf(stderr, "a first round of the %s failed\n", name);
            return 1;
        }
    }
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char* how = "5 fetches a round; fresh processes on both sides, timed whole; curl keeps one connection for the 5; medians of 7 rounds a side, taking turns";
    bench::PrintGoal("drawn invoice PDF fetched and its page made a JPEG vs curl + pdftoppm", reporter.wall("OursInvoice"),
                     reporter.wall("ToolsInvoice"), "ms", bench::Goal::AtMost(1.2), how,
                     reporter.cpuRatio("OursInvoice", "ToolsInvoice"));
    bench::PrintGoal("scanned PDF fetched and its page's JPEG kept vs curl + pdfimages -j", reporter.wall("OursScan"),
                     reporter.wall("ToolsScan"), "ms", bench::Goal::AtMost(1.5), how,
                     reporter.cpuRatio("OursScan", "ToolsScan"));
    benchmark::Shutdown();
    g_service = nullptr;
    return 0;
}
