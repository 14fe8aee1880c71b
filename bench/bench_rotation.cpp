// Turning scans file to file, ours against ImageMagick on the same files in one run:
//   a 1.5705-rad interpolated turn of a 2480 x 3508 colour scan onto a white, enlarged canvas
//   (what the print previews do), and a quarter turn of a 2480 x 3508 bi-level scan (what the
//   exports do). Goal: ours no slower. ImageMagick is held to one thread, as ours runs.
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

void RunConvert(benchmark::State& state, const QStringList& arguments)
{
    QProcess convert;
    convert.start("convert", arguments);
    if (!convert.waitForFinished(120000) || convert.exitCode() != 0)
        state.SkipWithError("convert failed");
}

void OursInterpolatedTurn(benchmark::State& state)
{
    const QString out = Files().folder.path() + "/ours-turned.jpg";
    for (auto _ : state) {
        CRawImage scan, turned;
        scan.Load(Files().colour);
        scan.RotateEx(&turned, 0, kPreviewTurn, 1, 0, 1);
        turned.Save(out, 3);
    }
}

void ImageMagickInterpolatedTurn(benchmark::State& state)
{
    const QString out = Files().folder.path() + "/im-turned.jpg";
    const QString degrees = QString::number(kPreviewTurn * 180.0 / M_PI, 'f', 4);
    for (auto _ : state)
        RunConvert(state, {"-limit", "thread", "1", Files().colour, "-background", "white", "-rotate", degrees, "-quality", "75", out});
}

void OursQuarterTurnBiLevel(benchmark::State& state)
{
    const QString out = Files().folder.path() + "/ours-quarter.tif";
    for (auto _ : state) {
        CRawImage scan;
        scan.Load(Files().biLevel);
        scan.Rotate(nullptr, 1, 0.0);
        scan.Save(out, 3);
    }
}

void ImageMagickQuarterTurnBiLevel(benchmark::State& state)
{
    const QString out = Files().folder.path() + "/im-quarter.tif";
    for (auto _ : state)
        RunConvert(state, {"-limit", "thread", "1", Files().biLevel, "-rotate", "90", "-compress", "none", out});
}

}  // namespace

BENCHMARK(OursInterpolatedTurn)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ImageMagickInterpolatedTurn)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(OursQuarterTurnBiLevel)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ImageMagickQuarterTurnBiLevel)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Files();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
