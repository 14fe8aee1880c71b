// CA4Scaler::ScaleImageToA4, which the capture and export pages call to bring a photographed
// invoice to an A4 page at 300 dpi (into the private temporary folder, as they do), on a 4000 x
// 3000 JPEG, against `convert -limit thread 1 -filter Triangle -resize 3302x2476!` on the same
// file, its start (on a 1 x 1 picture) subtracted. Five rounds a side, taking turns, medians.
// Goal: no slower. (A PDF page to a JPEG is bench_pdf_pages' work.)
#include "BenchRatios.h"

#include "foundation/PrivateFolder.h"
#include "imaging/CA4Scaler.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

struct Inputs {
    QTemporaryDir folder{PrivateTemporaryRoot() + "/bench-document-imaging-XXXXXX"};
    QString photo;

    Inputs()
    {
        photo = folder.path() + "/photo.jpg";
        QImage image(4000, 3000, QImage::Format_RGB888);
        QRandomGenerator random(11);
        for (int y = 0; y < 3000; ++y) {
            uchar* row = image.scanLine(y);
            for (int x = 0; x < 4000 * 3; ++x)
                row[x] = uchar((x / 3 + y) / 30 + random.bounded(16));
        }
        image.save(photo, "jpeg", 90);
    }
};

Inputs& TheInputs()
{
    static Inputs inputs;
    return inputs;
}

double g_convertStart = 0;

QStringList ConvertArguments(const QString& in, const QString& out)
{
    return {"-limit", "thread", "1", in, "-filter", "Triangle", "-resize", "3302x2476!", "-quality", "75", out};
}

void ScaleOnce()
{
    const QString work = TheInputs().folder.path() + "/work";
    QDir().mkpath(work);
    QString made;
    CA4Scaler::ScaleImageToA4(TheInputs().photo, made, work);
    QFile::remove(made);
}

void OursScaleToA4(benchmark::State& state)
{
    bench::TimeEachRound(state, ScaleOnce);
}

void ImageMagickScaleToA4(benchmark::State& state)
{
    bench::RunToolLessStart(state, "convert", ConvertArguments(TheInputs().photo, TheInputs().folder.path() + "/im-scaled.jpg"),
                            g_convertStart);
}

}  // namespace

BENCHMARK(OursScaleToA4)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(ImageMagickScaleToA4)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->UseManualTime();

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TheInputs();
    const QString dot = TheInputs().folder.path() + "/dot.jpg";
    QImage(1, 1, QImage::Format_RGB888).save(dot);
    g_convertStart = bench::ToolStartSeconds("convert", ConvertArguments(dot, TheInputs().folder.path() + "/dot-out.jpg"));
    std::printf("convert's start, subtracted from each of its runs: %.1f ms\n", g_convertStart * 1e3);
    // Both sides warmed alike: one untimed run each.
    ScaleOnce();
    bench::TimeTool("convert", ConvertArguments(TheInputs().photo, TheInputs().folder.path() + "/im-scaled.jpg"));
    bench::RatioReporter reporter;
    bench::InterleavedArguments arguments(argc, argv);
    benchmark::Initialize(arguments.count(), arguments.values());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bench::PrintGoal("a 4000 x 3000 photo scaled to an A4 page vs convert -resize", reporter.wall("OursScaleToA4"),
                     reporter.wall("ImageMagickScaleToA4"), "ms", bench::Goal::AtMost(1.0),
                     "convert -limit thread 1, its start subtracted; medians of 5 rounds a side, taking turns");
    benchmark::Shutdown();
    return 0;
}
