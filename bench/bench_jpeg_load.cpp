// A 12-megapixel progressive photo (4000 x 3000, libjpeg's usual progression, quality 90) loaded
// as the viewer, the capture and the exports load a picture (CRawImage::Load: the file's bytes,
// the check of its data and the decode to blue, green, red rows), against a bare libjpeg decode
// of the same file's bytes into rows of the same form. The same baseline photo beside it. Seven
// rounds a side, taking turns, medians. Goal: at par (at most 1.1).
#include "BenchRatios.h"

#include "foundation/PrivateFolder.h"
#include "imaging/CRawImage.h"

#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <jpeglib.h>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// A photo-like picture: soft gradients with noise everywhere, so every block holds coded data.
QByteArray PhotoJpeg(bool progressive)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = kWidth;
    info.image_height = kHeight;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<uchar> row(size_t(kWidth) * 3);
    QRandomGenerator random(23);
    while (info.next_scanline < info.image_height) {
        const int y = int(info.next_scanline);
        for (int x = 0; x < kWidth * 3; ++x)
            row[size_t(x)] = uchar((x / 3 + y * (x % 3 + 1)) / 40 + random.bounded(24));
        JSAMPROW rows = row.data();
        jpeg_write_scanlines(&info, &rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const QByteArray data(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return data;
}

struct Inputs {
    QTemporaryDir folder{PrivateTemporaryRoot() + "/bench-jpeg-load-XXXXXX"};
    QString progressive;
    QString baseline;

    static QString Write(const QString& path, const QByteArray& data)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
            std::abort();
        return path;
    }

    Inputs()
        : progressive(Write(folder.path() + "/progressive.jpg", PhotoJpeg(true))),
          baseline(Write(folder.path() + "/baseline.jpg", PhotoJpeg(false)))
    {
    }
};

Inputs& TheInputs()
{
    static Inputs inputs;
    return inputs;
}

void LoadOurs(const QString& path)
{
    CRawImage image;
    if (image.Load(path) != 0 || image.GetWidth() != kWidth)
        std::abort();
}

// libjpeg alone: the file's bytes read, decoded into padded blue, green, red rows.
void DecodeBare(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    const QByteArray bytes = file.readAll();
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    const size_t stride = (size_t(info.output_width) * 3 + 3) & ~size_t(3);
    // Left unset, as a picture's rows are before they are decoded.
    const auto pixels = std::make_unique_for_overwrite<uchar[]>(stride * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = pixels.get() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    benchmark::DoNotOptimize(pixels.get());
}

void OursProgressive(benchmark::State& state)
{
    bench::TimeEachRound(state, [] { LoadOurs(TheInputs().progressive); });
}

void BareLibjpegProgressive(benchmark::State& state)
{
    bench::TimeEachRound(state, [] { DecodeBare(TheInputs().progressive); });
}

void OursBaseline(benchmark::State& state)
{
    bench::TimeEachRound(state, [] { LoadOurs(TheInputs().baseline); });
}

void BareLibjpegBaseline(benchmark::State& state)
{
    bench::TimeEachRound(state, [] { DecodeBare(TheInputs().baseline); });
}

}  // namespace

BENCHMARK(OursProgressive)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(BareLibjpegProgressive)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(OursBaseline)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)->UseManualTime();
BENCHMARK(BareLibjpegBaseline)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)->UseManualTime();

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TheInputs();
    // Both sides warmed alike: one untimed run each.
    LoadOurs(TheInputs().progressive);
    DecodeBare(TheInputs().progressive);
    bench::RatioReporter reporter;
    bench::InterleavedArguments arguments(argc, argv);
    benchmark::Initialize(arguments.count(), arguments.values());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    bench::PrintGoal("a 12 MP progressive photo loaded vs a bare libjpeg decode", reporter.wall("OursProgressive"),
                     reporter.wall("BareLibjpegProgressive"), "ms", bench::Goal::AtMost(1.1),
                     "both from the file's bytes to blue, green, red rows; medians of 7 rounds a side, taking turns");
    bench::PrintGoal("a 12 MP baseline photo loaded vs a bare libjpeg decode", reporter.wall("OursBaseline"),
                     reporter.wall("BareLibjpegBaseline"), "ms", bench::Goal::AtMost(1.1),
                     "both from the file's bytes to blue, green, red rows; medians of 7 rounds a side, taking turns");
    benchmark::Shutdown();
    return 0;
}
