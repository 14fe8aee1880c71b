// Document imaging against the reference tools on the same files, in one run:
//   PdfPageToImage of a text-heavy A4 page against `pdftoppm -r 300 -jpeg -jpegopt quality=60`
//   (goal: within 1.25x), and ScaleImageToA4 of a 4000 x 3000 JPEG against
//   `convert -limit thread 1 -filter Triangle -resize 3302x2476!` (goal: no slower).
#include "imaging/CA4Scaler.h"
#include "imaging/CPdfPageRenderer.h"
#include "imaging/CRawImage.h"
#include "support/InvoiceTextPdf.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

struct Inputs {
    QTemporaryDir folder;
    QString pdf;
    QString photo;

    Inputs()
    {
        pdf = folder.path() + "/invoice.pdf";
        testsupport::WriteInvoiceTextPdf(pdf, 1, [](int, int line) {
            return QString("%1 增值税专用发票 货物或应税劳务名称 规格型号 单位 数量 单价 金额 税率 税额 %2 Invoice line text")
                .arg(line, 3)
                .arg(line * 1234.56, 0, 'f', 2);
        });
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

void Run(benchmark::State& state, const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        state.SkipWithError(qPrintable(program + " failed"));
}

void OursPdfPage(benchmark::State& state)
{
    const QString out = TheInputs().folder.path() + "/ours-page.jpg";
    for (auto _ : state) {
        int count = 0;
        CPdfPageRenderer::PdfPageToImage(TheInputs().pdf, out, count, 1);
    }
}

// The rendering alone, without reading the file or writing the JPEG: shows where the time goes.
void OursPdfRenderOnly(benchmark::State& state)
{
    QFile file(TheInputs().pdf);
    file.open(QIODevice::ReadOnly);
    const QByteArray pdf = file.readAll();
    for (auto _ : state) {
        CRawImage picture;
        int count = 0;
        CPdfPageRenderer::RenderPage(pdf, 1, CPdfPageRenderer::kDpi, picture, count);
    }
}

void PdftoppmPage(benchmark::State& state)
{
    const QString out = TheInputs().folder.path() + "/pdftoppm-page";
    for (auto _ : state)
        Run(state, "pdftoppm", {"-r", "300", "-jpeg", "-jpegopt", "quality=60", "-f", "1", "-l", "1", "-singlefile", TheInputs().pdf, out});
}

void OursScaleToA4(benchmark::State& state)
{
    const QString work = TheInputs().folder.path() + "/work";
    QDir().mkpath(work);
    for (auto _ : state) {
        QString made;
        CA4Scaler::ScaleImageToA4(TheInputs().photo, made, work);
        state.PauseTiming();
        QFile::remove(made);
        state.ResumeTiming();
    }
}

void ImageMagickScaleToA4(benchmark::State& state)
{
    const QString out = TheInputs().folder.path() + "/im-scaled.jpg";
    for (auto _ : state)
        Run(state, "convert", {"-limit", "thread", "1", TheInputs().photo, "-filter", "Triangle", "-resize", "3302x2476!", "-quality", "75", out});
}

}  // namespace

BENCHMARK(OursPdfPage)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(OursPdfRenderOnly)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(PdftoppmPage)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(OursScaleToA4)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ImageMagickScaleToA4)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TheInputs();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
