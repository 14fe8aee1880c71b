// Turning scans file to file through CRawImage (Load, RotateEx / Rotate, Save), as the print
// previews and the exports turn them, against ImageMagick's `convert` on the same files:
//   a 1.5705-rad interpolated turn of a 2480 x 3508 colour scan onto a white, enlarged canvas
//   (what the print previews do), and a quarter turn of a 2480 x 3508 bi-level scan (what the
//   exports do). ImageMagick is held to one thread, as ours runs, and its start (on a 1 x 1
//   picture) is subtracted from its runs. Five rounds a side, taking turns, medians.
// Goal: ours no slower.
#include "BenchRatios.h"
#include "imaging/CRawImage.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kWidth = 2480;
constexpr int kHeight = 3508;
constexpr double kPreviewTurn = 1.5705;

struct ScanFiles {
    QTemporaryDir folder;
    QString colour;
    QString biLevel;

    ScanFiles()
    {
        // Something like a scanned invoice: a tinted page with text-like strokes.
        QImage page(kWidth, kHeight, QImage::Format_RGB888);
        page.fill(QColor(250, 246, 238));
        QPainter painter(&page);
        QRandomGenerator random(7);
        painter.setPen(QColor(40, 40, 90));
        for (int line = 0; line < 300; ++line) {
            const int y = 100 + line * 11;
            for (int word = 0; word < 30; ++word)
                painter.drawRect(100 + word * 75, y, 20 + int(random.bounded(40)), 6);
        }
        painter.end();
        page.setDotsPerMeterX(11811);
        page.setDotsPerMeterY(11811);
        colour = folder.path() + "/scan.jpg";
        page.save(colour, "jpeg", 75);
        biLevel = folder.path() + "/scan.tif";
        page.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither).save(biLevel, "tiff");
    }
};

ScanFiles& Files()
{
    static ScanFiles files;
    return files;
}

double g_convertStart = 0;

void RunConvert(benchmark::State& state, const QStringList& arguments)
{
    bench::RunToolLessStart(state, "convert", arguments, g_convertStart);
}

void OursInterpolatedTurn(benchmark::State& state)
{
    const QString out = Files().folder.path() + "/ours-turned.jpg";
    bench::TimeEachRound(state, [&] {
        CRawImage scan, turned;
        scan.Load(Files().colour);
        scan.RotateEx(&turned, 0, kPreviewTurn, 1, 0, 1);
        turned.Save(out, 3);
    });
}

void ImageMagickInterpolatedTurn(benchmark::State& state)
{
    const QString out = Files().folder.path() + "/im-turned.jpg";
    const QString degrees = QString::number(kPreviewTurn * 180.0 / M_PI, 'f', 4);
    RunConvert(state, {"-limit", "thread", "1", Files().colour, "-background", "white", "-rotate", degrees, "-quality", "75", out});
}

void OursQuarterTurnBiLevel(benchmark::State& state)
{
    const QString out = Files().folder.path() + "/ours-quarter.tif";
    bench::TimeEachRound(state, [&] {
        CRawImage scan;
        scan.Load(Files().biLevel);
        scan.Rotate(nullptr, 1, 0.0);
        scan.Save(out, 3);
    });
}

void ImageMagickQuarterTurnBiLevel(benchmark::State& state)
{
    const QString out = Files().folder.path() + "/im-quarter.tif";
    RunConvert(state, {"-limit", "thread", "1", Files().biLevel, "-rotate", "90", "-compress", "none", out});
}

}  // namespace

BENCHMARK(OursInterpolatedTurn)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(ImageMagickInterpolatedTurn)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(OursQuarterTurnBiLevel)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(ImageMagickQuarterTurnBiLevel)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->UseManualTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Files();
    const QString dot = Files().folder.path() + "/dot.png";
    QImage(1, 1, QImage::Format_RGB32).save(dot);
    g_convertStart = bench::ToolStartSeconds("convert", {"-limit", "thread", "1", dot, "-rotate", "90", Files().folder.path() + "/dot-out.png"});
    std::printf("convert's start, subtracted from each of its runs: %.1f ms\n", g_convertStart * 1e3);
    bench::RatioReporter reporter;
    bench::InterleavedArguments arguments(argc, argv);
    benchmark::Initialize(arguments.count(), arguments.values());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char* how = "convert -limit thread 1, its start subtracted; medians of 5 rounds a side, taking turns";
    bench::PrintGoal("interpolated turn of a colour scan vs convert -rotate", reporter.wall("OursInterpolatedTurn"),
                     reporter.wall("ImageMagickInterpolatedTurn"), "ms", bench::Goal::AtMost(1.0), how);
    bench::PrintGoal("quarter turn of a bi-level scan vs convert -rotate 90", reporter.wall("OursQuarterTurnBiLevel"),
                     reporter.wall("ImageMagickQuarterTurnBiLevel"), "ms", bench::Goal::AtMost(1.0), how);
    benchmark::Shutdown();
    return 0;
}
