// What drawing each page in the page helper process (PdfPageChild, under its memory limit and
// deadline) costs the two roads that draw pages of outside origin, against tools doing the same
// work on the same bytes. Every round is a fresh process on both sides, timed whole from its start
// to its end (ours: this bench started again with a round flag), both cold alike after one
// untimed round each; seven rounds a side, taking turns; medians.
//  - the viewer's road: five pictures, each of a one-page document, each drawn by the helper the
//    viewer kept ready (SparePageHelper: the spare taken, then killed with its picture, as
//    ImageFetcher's requests draw the page they fetched). The viewer is the running program and a
//    person looks at a picture before the next, so ours is timed in this bench's process, from
//    taking the helper to the picture written and the helper killed, picture by picture, each
//    once the spare is ready (the time between them untimed; the spares' CPU counted whole);
//    reference: `pdftoppm -r 300 -jpeg -jpegopt quality=60 -singlefile` once per picture, as a
//    fresh process each, timed whole. For a scanned page, whose JPEG both keep as it is:
//    `pdfimages -j` once per picture.
//  - the viewer's road as it was, for the comparison only (no road of the program takes it now,
//    so it has no goal): a fresh helper per picture, started when the picture is asked
//    (CPdfPageRenderer::PdfPageToImage), in a fresh process per round.
//  - the export's road: five invoices' documents drawn by the job's one helper
//    (PdfPageChild::PdfPageToImage, as ExportFileFetcher::FetchPicture draws them); the same
//    reference.
//  - one scanned picture drawn by a page helper started for it: the helper's start, the picture
//    and the helper's end, timed in this bench's process as the running program does where no
//    helper is ready (the viewer's first picture before its spare has started, a fetch without a
//    spare, an export's or a capture's first document), against `pdfimages -j` on the same file
//    as a fresh process, timed whole; fifteen rounds a side, taking turns, medians.
// Beside each, the same road drawn in the round's own process (PdfPageDrawing, no helper) is
// printed as a PART line: the share of the time the helper itself takes.
// Goals: drawn pages at most 1.2x the tool's time, scanned pages at most 1.5x (ours reads each
// coded block of a scan's JPEG before it keeps it, pdfimages copies the bytes unread: a person
// waiting for the pages may pay half the tool's time again for that check, not more). A picture by a
// freshly started helper at most 0.1 s over the tool's: what a person notices is the wait between
// asking for a picture and seeing it, and a tenth of a second is where that wait stops feeling
// immediate. As a ratio the two say little: the helper's start is most of ours (it loads about
// twice the tool's libraries, Qt's image coding and what it brings, and seals itself), and the
// tool's whole run is a few tens of milliseconds.
#include "BenchRatios.h"

#include "foundation/PrivateFolder.h"
#include "imaging/CPdfPageRenderer.h"
#include "imaging/PdfPageChild.h"
#include "imaging/PdfPageDrawing.h"
#include "imaging/SparePageHelper.h"
#include "support/InvoiceTextPdf.h"
#include "support/ScannedPagePdf.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

constexpr int kPictures = 5;

struct Inputs {
    QTemporaryDir folder{PrivateTemporaryRoot() + "/bench-pdf-page-helper-XXXXXX"};
    QStringList drawn;    // one-page invoices, one file each
    QStringList scanned;  // one-page scans

    Inputs()
    {
        const std::string scan = testsupport::ScannedPagesPdf(1);
        for (int i = 0; i < kPictures; ++i) {
            const QString invoice = folder.path() + QString("/invoice-%1.pdf").arg(i);
            testsupport::WriteInvoiceTextPdf(invoice, 1, [i](int, int line) {
                return QStringLiteral("增值税电子普通发票 %1 第%2行 货物或应税劳务、服务名称 规格型号 单位 数量 单价 金额 税率 税额").arg(i).arg(line);
            });
            drawn << invoice;
            const QString scanned = folder.path() + QString("/scan-%1.pdf").arg(i);
            QFile file(scanned);
            if (file.open(QIODevice::WriteOnly))
                file.write(scan.data(), qint64(scan.size()));
            this->scanned << scanned;
        }
    }
};

Inputs* g_inputs = nullptr;

enum class Road { FreshHelperEach, OneHelper, InProcess };

// One round of ours, in a process of its own: the first page of every document to a JPEG.
int RunRound(Road road, const QStringList& pdfs, const QString& folder)
{
    PdfPageChild job;
    for (int i = 0; i < pdfs.size(); ++i) {
        const QString picture = folder + QString("/ours-%1.jpg").arg(i);
        int count = 0;
        int read = 0;
        switch (road) {
        case Road::FreshHelperEach: read = CPdfPageRenderer::PdfPageToImage(pdfs[i], picture, count, 1); break;
        case Road::OneHelper: read = job.PdfPageToImage(pdfs[i], picture, count, 1); break;
        case Road::InProcess: read = PdfPageDrawing::PdfPageToImage(pdfs[i], picture, count, 1); break;
        }
        if (read != 1 || count != 1)
            return 1;
    }
    return 0;
}

const char* Flag(Road road)
{
    switch (road) {
    case Road::FreshHelperEach: return "--fresh-helper-round";
    case Road::OneHelper: return "--one-helper-round";
    case Road::InProcess: return "--in-process-round";
    }
    return "";
}

std::vector<std::string> Ours(Road road, bool scanned)
{
    return {bench::OwnExecutable(), Flag(road), scanned ? "scanned" : "drawn", g_inputs->folder.path().toStdString()};
}

// The tool once per document, in one shell.
std::vector<std::string> Tool(bool scanned)
{
    std::string script;
    const QStringList& pdfs = scanned ? g_inputs->scanned : g_inputs->drawn;
    for (int i = 0; i < pdfs.size(); ++i) {
        const std::string out = (g_inputs->folder.path() + QString("/tool-%1").arg(i)).toStdString();
        script += (i ? " && " : "")
            + (scanned ? "pdfimages -j '" + pdfs[i].toStdString() + "' '" + out + "'"
                       : "pdftoppm -r 300 -jpeg -jpegopt quality=60 -singlefile '" + pdfs[i].toStdString() + "' '" + out + "'");
    }
    return {"/bin/sh", "-c", script};
}

// The viewer's road with its spare: the pictures one after another, each timed once the spare is
// ready, their times summed per round. CPU: this process and its reaped helpers, spares included.
void ViewerWithSpare(benchmark::State& state, bool scanned)
{
    const QStringList& pdfs = scanned ? g_inputs->scanned : g_inputs->drawn;
    const double cpuStart = bench::TreeCpuSeconds();
    {
        SparePageHelper spares;
        spares.Prepare();
        for (auto _ : state) {
            double seconds = 0;
            for (int i = 0; i < pdfs.size(); ++i) {
                while (!spares.SpareReady())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                const auto start = std::chrono::steady_clock::now();
                int count = 0;
                const QString picture = g_inputs->folder.path() + QString("/spare-%1.jpg").arg(i);
                const bool drawn = spares.Take({})->PdfPageToImage(pdfs[i], picture, count, 1) == 1 && count == 1;
                seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                if (!drawn)
                    state.SkipWithError("a picture was not drawn");
            }
            state.SetIterationTime(seconds);
        }
    }
    bench::ReportCpu(state, bench::TreeCpuSeconds() - cpuStart);
}

void ViewerDrawn(benchmark::State& state) { ViewerWithSpare(state, false); }
void FreshHelperDrawn(benchmark::State& state) { bench::RunProcesses(state, Ours(Road::FreshHelperEach, false)); }
void ExportDrawn(benchmark::State& state) { bench::RunProcesses(state, Ours(Road::OneHelper, false)); }
void InProcessDrawn(benchmark::State& state) { bench::RunProcesses(state, Ours(Road::InProcess, false)); }
void PdftoppmDrawn(benchmark::State& state) { bench::RunProcesses(state, Tool(false)); }
void ViewerScanned(benchmark::State& state) { ViewerWithSpare(state, true); }
void FreshHelperScanned(benchmark::State& state) { bench::RunProcesses(state, Ours(Road::FreshHelperEach, true)); }
void ExportScanned(benchmark::State& state) { bench::RunProcesses(state, Ours(Road::OneHelper, true)); }
void InProcessScanned(benchmark::State& state) { bench::RunProcesses(state, Ours(Road::InProcess, true)); }
void PdfimagesScanned(benchmark::State& state) { bench::RunProcesses(state, Tool(true)); }

// One scanned picture by a helper started for it, the helper killed and reaped with the picture
// drawn, as PdfPageChild goes with the picture it served. CPU: this process and the helper.
void FreshHelperOneScanned(benchmark::State& state)
{
    const double cpuStart = bench::TreeCpuSeconds();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bool drawn = false;
        {
            PdfPageChild helper;
            int count = 0;
            drawn = helper.PdfPageToImage(g_inputs->scanned.front(), g_inputs->folder.path() + "/fresh.jpg", count, 1) == 1 && count == 1;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!drawn)
            state.SkipWithError("the picture was not drawn");
    }
    bench::ReportCpu(state, bench::TreeCpuSeconds() - cpuStart);
}
void PdfimagesOneScanned(benchmark::State& state)
{
    bench::RunProcesses(state, {"pdfimages", "-j", g_inputs->scanned.front().toStdString(),
                                (g_inputs->folder.path() + "/tool-one").toStdString()});
}

}  // namespace

#define PAGE_HELPER_BENCH(name) \
    BENCHMARK(name)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)->UseManualTime()
PAGE_HELPER_BENCH(ViewerDrawn);
PAGE_HELPER_BENCH(FreshHelperDrawn);
PAGE_HELPER_BENCH(ExportDrawn);
PAGE_HELPER_BENCH(InProcessDrawn);
PAGE_HELPER_BENCH(PdftoppmDrawn);
PAGE_HELPER_BENCH(ViewerScanned);
PAGE_HELPER_BENCH(FreshHelperScanned);
PAGE_HELPER_BENCH(ExportScanned);
PAGE_HELPER_BENCH(InProcessScanned);
PAGE_HELPER_BENCH(PdfimagesScanned);
PAGE_HELPER_BENCH(FreshHelperOneScanned)->Repetitions(15);
PAGE_HELPER_BENCH(PdfimagesOneScanned)->Repetitions(15);

int main(int argc, char** argv)
{
    for (const Road road : {Road::FreshHelperEach, Road::OneHelper, Road::InProcess}) {
        if (argc == 4 && std::strcmp(argv[1], Flag(road)) == 0) {
            // The program draws with its application object made; the round makes the lightest one.
            QCoreApplication app(argc, argv);
            const QString folder = QString::fromLocal8Bit(argv[3]);
            const bool scanned = std::strcmp(argv[2], "scanned") == 0;
            QStringList pdfs;
            for (int i = 0; i < kPictures; ++i)
                pdfs << folder + QString(scanned ? "/scan-%1.pdf" : "/invoice-%1.pdf").arg(i);
            return RunRound(road, pdfs, folder);
        }
    }
    // The fixtures' texts are drawn with fonts, which want a GUI application.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Inputs inputs;
    g_inputs = &inputs;
    for (const bool scanned : {false, true}) {
        for (const Road road : {Road::FreshHelperEach, Road::OneHelper, Road::InProcess}) {
            bool ok = false;
            bench::TimeProcess(Ours(road, scanned), &ok);
            if (!ok) {
                std::fprintf(stderr, "a first round of ours failed (%s)\n", Flag(road));
                return 1;
            }
        }
        bool toolOk = false;
        bench::TimeProcess(Tool(scanned), &toolOk);
        if (!toolOk) {
            std::fprintf(stderr, "a first round of the tool failed\n");
            return 1;
        }
    }
    bench::RatioReporter reporter;
    bench::InterleavedArguments arguments(argc, argv);
    benchmark::Initialize(arguments.count(), arguments.values());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char* how = "fresh processes on both sides, timed whole; medians of 7 rounds a side, taking turns";
    const char* spareHow = "ours in the running process, each picture once the spare is ready; the tool as fresh processes; "
                           "medians of 7 rounds a side, taking turns";
    bench::PrintGoal("viewer road: 5 drawn invoice pages, each by the spare helper, vs pdftoppm each", reporter.wall("ViewerDrawn"),
                     reporter.wall("PdftoppmDrawn"), "ms", bench::Goal::AtMost(1.2), spareHow, reporter.cpuRatio("ViewerDrawn", "PdftoppmDrawn"));
    bench::PrintGoal("export road: 5 drawn invoice pages, one page helper, vs pdftoppm each", reporter.wall("ExportDrawn"),
                     reporter.wall("PdftoppmDrawn"), "ms", bench::Goal::AtMost(1.2), how, reporter.cpuRatio("ExportDrawn", "PdftoppmDrawn"));
    bench::PrintGoal("viewer road: 5 scanned pages, each by the spare helper, vs pdfimages -j each", reporter.wall("ViewerScanned"),
                     reporter.wall("PdfimagesScanned"), "ms", bench::Goal::AtMost(1.5), spareHow,
                     reporter.cpuRatio("ViewerScanned", "PdfimagesScanned"));
    // No road of the program starts a helper for each picture any more: the viewer's road as it
    // was is shown beside the goals, for the comparison, with no goal of its own.
    const auto printComparison = [&](const char* what, const char* ours, const char* reference) {
        std::printf("COMPARISON %s | %.3f ms | reference %.3f ms | ratio %.2f | %s\n", what, reporter.wall(ours),
                    reporter.wall(reference), reporter.wall(reference) > 0 ? reporter.wall(ours) / reporter.wall(reference) : 0.0, how);
    };
    printComparison("viewer road before the spare: 5 drawn invoice pages, a helper started for each, vs pdftoppm each",
                    "FreshHelperDrawn", "PdftoppmDrawn");
    printComparison("viewer road before the spare: 5 scanned pages, a helper started for each, vs pdfimages -j each",
                    "FreshHelperScanned", "PdfimagesScanned");
    bench::PrintGoal("export road: 5 scanned pages, one page helper, vs pdfimages -j each", reporter.wall("ExportScanned"),
                     reporter.wall("PdfimagesScanned"), "ms", bench::Goal::AtMost(1.5), how,
                     reporter.cpuRatio("ExportScanned", "PdfimagesScanned"));
    char oneHow[256];
    std::snprintf(oneHow, sizeof oneHow,
                  "ours in the running process, the helper started for the picture and reaped with it; the tool as a fresh "
                  "process; medians of 15 rounds a side, taking turns; ratio %.2f, CPU time ratio %.2f",
                  reporter.wall("PdfimagesOneScanned") > 0 ? reporter.wall("FreshHelperOneScanned") / reporter.wall("PdfimagesOneScanned") : 0.0,
                  reporter.cpuRatio("FreshHelperOneScanned", "PdfimagesOneScanned"));
    bench::PrintExcessGoal("one scanned picture by a page helper started for it vs pdfimages -j", reporter.wall("FreshHelperOneScanned"),
                           reporter.wall("PdfimagesOneScanned"), "ms", 100.0, oneHow);
    bench::PrintPartLine("page helpers started for each picture, 5 drawn pages (that road less the same drawing in process)",
                         reporter.wall("FreshHelperDrawn") - reporter.wall("InProcessDrawn"), "ms", reporter.wall("FreshHelperDrawn"));
    bench::PrintPartLine("page helper of the export road, 5 drawn pages (ours less the same drawing in process)",
                         reporter.wall("ExportDrawn") - reporter.wall("InProcessDrawn"), "ms", reporter.wall("ExportDrawn"));
    bench::PrintPartLine("page helpers started for each picture, 5 scanned pages (that road less the same in process)",
                         reporter.wall("FreshHelperScanned") - reporter.wall("InProcessScanned"), "ms", reporter.wall("FreshHelperScanned"));
    benchmark::Shutdown();
    g_inputs = nullptr;
    return 0;
}
