// PDF pages to JPEGs at 300 dpi, ours against pdftoppm on the same file in one run:
//   a 20-page text-heavy A4 PDF to 20 JPEGs, our pages rendered side by side on every core,
//   against `pdftoppm -r 300 -jpeg` of the whole file (goal: at least 3x faster on 8 cores); the
//   table also shows pdftoppm at our JPEG quality (60) and our pages rendered one after another,
//   with the CPU time of each, so it shows how many cores each road kept busy;
//   the first page alone against `pdftoppm -f 1 -l 1 -singlefile` (goal: at most 1.0x).
// Ours runs in this process; pdftoppm's times include its process start.
#include "BenchRatios.h"

#include "foundation/SideBySide.h"
#include "imaging/CPdfPageRenderer.h"
#include "support/InvoiceTextPdf.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

constexpr int kPages = 20;

struct Inputs {
    QTemporaryDir folder;
    QString pdf;

    Inputs()
    {
        pdf = folder.path() + "/pages.pdf";
        testsupport::WriteInvoiceTextPdf(pdf, kPages, [](int page, int line) {
            return QString("%1 %2 增值税专用发票 货物或应税劳务名称 规格型号 单位 数量 单价 金额 税率 税额 Invoice line").arg(page).arg(line, 3);
        });
    }
};

Inputs& TheInputs()
{
    static Inputs inputs;
    return inputs;
}

// The 20 pages, each opened and rendered by the program's own call, on the given number of
// threads at once; the CPU time of the process is reported beside the wall time, so the table
// shows how many cores were busy on average.
void RenderAllPages(benchmark::State& state, std::size_t threads)
{
    const double cpuStart = bench::CpuSeconds(RUSAGE_SELF);
    for (auto _ : state) {
        std::atomic<int> failed{0};
        ForEachSideBySide(kPages, threads, [&](size_t index) {
            int count = 0;
            const QString out = TheInputs().folder.path() + QString("/ours-%1.jpg").arg(index + 1);
            if (CPdfPageRenderer::PdfPageToImage(TheInputs().pdf, out, count, int(index) + 1) != 1 || count != kPages)
                ++failed;
        });
        if (failed) state.SkipWithError("a page failed");
    }
    bench::ReportCpu(state, bench::CpuSeconds(RUSAGE_SELF) - cpuStart);
}

void OursAllPages(benchmark::State& state)
{
    RenderAllPages(state, std::max(1u, std::thread::hardware_concurrency()));
}

void OursAllPagesOneAfterAnother(benchmark::State& state)
{
    RenderAllPages(state, 1);
}

// The command of the goal: pdftoppm's own JPEG quality (75).
void PdftoppmAllPages(benchmark::State& state)
{
    bench::RunTool(state, "pdftoppm", {"-r", "300", "-jpeg", TheInputs().pdf, TheInputs().folder.path() + "/tool"});
}

// The same output as ours: JPEG quality 60.
void PdftoppmAllPagesAtOurQuality(benchmark::State& state)
{
    bench::RunTool(state, "pdftoppm",
                   {"-r", "300", "-jpeg", "-jpegopt", "quality=60", TheInputs().pdf, TheInputs().folder.path() + "/tool60"});
}

void OursFirstPage(benchmark::State& state)
{
    for (auto _ : state) {
        int count = 0;
        if (CPdfPageRenderer::PdfPageToImage(TheInputs().pdf, TheInputs().folder.path() + "/ours-first.jpg", count, 1) != 1)
            state.SkipWithError("the page failed");
    }
}

void PdftoppmFirstPage(benchmark::State& state)
{
    bench::RunTool(state, "pdftoppm",
                   {"-r", "300", "-jpeg", "-jpegopt", "quality=60", "-f", "1", "-l", "1", "-singlefile", TheInputs().pdf,
                    TheInputs().folder.path() + "/tool-first"});
}

}  // namespace

BENCHMARK(OursAllPages)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(OursAllPagesOneAfterAnother)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(PdftoppmAllPages)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(PdftoppmAllPagesAtOurQuality)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(OursFirstPage)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(PdftoppmFirstPage)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TheInputs();
    bench::RatioReporter reporter;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char* how = "ours in this process, pdftoppm as a process (its start included)";
    const std::string allPagesHow = std::string(how) + "; ours on " + std::to_string(std::max(1u, std::thread::hardware_concurrency()))
                                  + " threads, pdftoppm -r 300 -jpeg on the whole file";
    bench::PrintGoal("20-page PDF to 20 JPEGs at 300 dpi", reporter.wall("OursAllPages"), reporter.wall("PdftoppmAllPages"),
                     "ms", bench::Goal::AtMost(1.0 / 3), allPagesHow.c_str());
    reporter.PrintRatio("OursAllPages", "PdftoppmAllPagesAtOurQuality");
    reporter.PrintRatio("OursAllPages", "OursAllPagesOneAfterAnother");
    bench::PrintGoal("one PDF page to a JPEG at 300 dpi", reporter.wall("OursFirstPage"), reporter.wall("PdftoppmFirstPage"),
                     "ms", bench::Goal::AtMost(1.0), how);
    benchmark::Shutdown();
    return 0;
}
