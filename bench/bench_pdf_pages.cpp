// PDF pages to JPEGs at 300 dpi through CPdfPageRenderer::PdfPageToImage, the call behind the
// picture fetcher (ImageFetcher::Fetch), the export's file fetcher and the document's
// PdfPageToImage: each page opens the file and is rendered and saved on its own, on one thread,
// as those callers do. The reference is one `pdftoppm -r 300 -jpeg -jpegopt quality=60` run over
// the same pages of the same file (our JPEG quality, one thread, one process start for all
// pages). The JPEGs go where those callers put them, the private temporary folder. Two documents: 20 text-heavy A4 invoice pages, and 6 scanned A4 pages (one JPEG each).
// Each side runs 7 rounds, the rounds of both sides taking turns; each side counts by its median.
// Goals: at most 1.0x pdftoppm's time for each document.
#include "BenchRatios.h"

#include "foundation/PrivateFolder.h"
#include "imaging/CPdfPageRenderer.h"
#include "support/InvoiceTextPdf.h"
#include "support/ScannedPagePdf.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kTextPages = 20;
constexpr int kScannedPages = 6;

struct Inputs {
    QTemporaryDir folder{PrivateTemporaryRoot() + "/bench-pdf-pages-XXXXXX"};
    QString textPdf;
    QString scannedPdf;

    Inputs()
    {
        textPdf = folder.path() + "/pages.pdf";
        testsupport::WriteInvoiceTextPdf(textPdf, kTextPages, [](int page, int line) {
            return QString("%1 %2 增值税专用发票 货物或应税劳务名称 规格型号 单位 数量 单价 金额 税率 税额 Invoice line").arg(page).arg(line, 3);
        });
        scannedPdf = folder.path() + "/scanned.pdf";
        QFile file(scannedPdf);
        const std::string bytes = testsupport::ScannedPagesPdf(kScannedPages);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes.data(), qint64(bytes.size()));
    }
};

Inputs& TheInputs()
{
    static Inputs inputs;
    return inputs;
}

void OursPages(benchmark::State& state, const QString& pdf, int pages)
{
    const double cpuStart = bench::CpuSeconds(RUSAGE_SELF);
    for (auto _ : state) {
        for (int page = 1; page <= pages; ++page) {
            int count = 0;
            const QString out = TheInputs().folder.path() + QString("/ours-%1.jpg").arg(page);
            if (CPdfPageRenderer::PdfPageToImage(pdf, out, count, page) != 1 || count != pages)
                state.SkipWithError("a page failed");
        }
    }
    bench::ReportCpu(state, bench::CpuSeconds(RUSAGE_SELF) - cpuStart);
}

void PdftoppmPages(benchmark::State& state, const QString& pdf)
{
    bench::RunTool(state, "pdftoppm", {"-r", "300", "-jpeg", "-jpegopt", "quality=60", pdf, TheInputs().folder.path() + "/tool"});
}

void OursTextPages(benchmark::State& state) { OursPages(state, TheInputs().textPdf, kTextPages); }
void PdftoppmTextPages(benchmark::State& state) { PdftoppmPages(state, TheInputs().textPdf); }
void OursScannedPages(benchmark::State& state) { OursPages(state, TheInputs().scannedPdf, kScannedPages); }
void PdftoppmScannedPages(benchmark::State& state) { PdftoppmPages(state, TheInputs().scannedPdf); }

}  // namespace

BENCHMARK(OursTextPages)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(PdftoppmTextPages)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(OursScannedPages)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(PdftoppmScannedPages)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)->UseRealTime();

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TheInputs();
    // Both sides warm alike: the page road and pdftoppm each run once over both files untimed.
    for (const auto& [pdf, pages] : {std::pair{TheInputs().textPdf, kTextPages}, std::pair{TheInputs().scannedPdf, kScannedPages}}) {
        for (int page = 1; page <= pages; ++page) {
            int count = 0;
            CPdfPageRenderer::PdfPageToImage(pdf, TheInputs().folder.path() + "/warm.jpg", count, page);
        }
        QProcess::execute("pdftoppm", {"-r", "300", "-jpeg", "-jpegopt", "quality=60", pdf, TheInputs().folder.path() + "/warm"});
    }
    bench::RatioReporter reporter;
    bench::InterleavedArguments arguments(argc, argv);
    benchmark::Initialize(arguments.count(), arguments.values());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char* how = "PdfPageToImage page by page in this process, one thread; one pdftoppm run over the file (its start included); medians of 7 rounds a side, taking turns";
    bench::PrintGoal("20 text-heavy A4 pages to JPEGs at 300 dpi", reporter.wall("OursTextPages"), reporter.wall("PdftoppmTextPages"),
                     "ms", bench::Goal::AtMost(1.0), how);
    bench::PrintGoal("6 scanned A4 pages to JPEGs at 300 dpi", reporter.wall("OursScannedPages"), reporter.wall("PdftoppmScannedPages"),
                     "ms", bench::Goal::AtMost(1.0), how);
    benchmark::Shutdown();
    return 0;
}
