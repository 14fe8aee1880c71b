// A 12-megapixel progressive photo (4000 x 3000, libjpeg's usual progression, quality 90) loaded
// as the viewer, the capture and the exports load a picture (CRawImage::Load: the file's bytes,
// the check of its data and the decode to blue, green, red rows), against a bare libjpeg decode
// of the same file's bytes into rows of the same form. The same baseline photo beside it, whose
// check for coded data the decoder never used walks the coded data a second time, code by code,
// beside the decode on another core: its CPU time is shown apart, as that walk alone on the same
// bytes. And the baseline photo with a marker put in a tenth into its coded data, which the load
// refuses at the decoder's first word: against a bare decode that stops at that word, so the
// check beside it must stop as soon.
// Seven rounds a side, taking turns, medians; wall and CPU time (of the whole process, so of
// every thread) for each. Goals: at par (at most 1.1) on both for the progressive and the damaged
// photo; for the baseline photo at most 1.15 in wall time and 1.7 in CPU time, the walk's share:
// libjpeg's interface tells neither where in a segment the decode of the rows stopped nor whether
// it needed the segment's last byte, so the check reads the codes again (a segment's last byte
// is reached through all of its data). The PART lines show that walk alone and what is left of
// ours without it.
#include "BenchRatios.h"

#include "foundation/PrivateFolder.h"
#include "imaging/CRawImage.h"
#include "imaging/SequentialHuffmanWalk.h"
#include "support/LibjpegCompress.h"

#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <csetjmp>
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
    std::vector<uchar> row(size_t(kWidth) * 3);
    QRandomGenerator random(23);
    // The coder asks for the rows in order, once each.
    return testsupport::LibjpegCompress(
        kWidth, kHeight, 3, JCS_RGB, 90,
        [&](int y) {
            for (int x = 0; x < kWidth * 3; ++x)
                row[size_t(x)] = uchar((x / 3 + y * (x % 3 + 1)) / 40 + random.bounded(24));
            return row.data();
        },
        [progressive](jpeg_compress_struct& info) {
            if (progressive)
                jpeg_simple_progression(&info);
        });
}

// The file with a restart marker put a tenth into its coded data, where none is expected: the
// decoder runs short there and says so.
QByteArray WithMarkerEarly(const QByteArray& jpeg)
{
    const qsizetype scan = jpeg.indexOf(QByteArray("\xFF\xDA", 2));
    if (scan < 0)
        std::abort();
    const qsizetype dataStart = scan + 2 + ((uchar(jpeg[scan + 2]) << 8) | uchar(jpeg[scan + 3]));
    qsizetype at = dataStart + (jpeg.size() - dataStart) / 10;
    while (uchar(jpeg[at - 1]) == 0xFF)
        ++at;
    return jpeg.left(at) + QByteArray("\xFF\xD3", 2) + jpeg.mid(at);
}

struct Inputs {
    QTemporaryDir folder{PrivateTemporaryRoot() + "/bench-jpeg-load-XXXXXX"};
    QString progressive;
    QString baseline;
    QString damaged;

    static QString Write(const QString& path, const QByteArray& data)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
            std::abort();
        return path;
    }

    Inputs()
        : progressive(Write(folder.path() + "/progressive.jpg", PhotoJpeg(true))),
          baseline(Write(folder.path() + "/baseline.jpg", PhotoJpeg(false))),
          damaged(Write(folder.path() + "/damaged.jpg", WithMarkerEarly(PhotoJpeg(false))))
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

void RefuseOurs(const QString& path)
{
    CRawImage image;
    if (image.Load(path) == 0)
        std::abort();
}

// An error manager that leaves the decode at its first warning, as a reader that takes no
// damaged picture would.
struct StopAtWarning {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};

    [[noreturn]] static void Leave(j_common_ptr info) { std::longjmp(reinterpret_cast<StopAtWarning*>(info->err)->jump, 1); }
    static void Message(j_common_ptr info, int level)
    {
        if (level < 0)
            Leave(info);
    }
};

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    return file.readAll();
}

// The decode's rows, left unset as a picture's rows are before they are decoded. Made before the
// decoder starts, so that a decode left by longjmp leaves no object to destroy in its frame.
struct Rows {
    size_t stride = 0;
    std::unique_ptr<uchar[]> pixels;
};

// Reads the header and every row, or until the error manager leaves by longjmp; true when every
// row was read. No object with a destructor may live in this frame.
bool ReadRows(jpeg_decompress_struct& info, std::jmp_buf& jump, const QByteArray& bytes, Rows& rows)
{
    if (setjmp(jump))
        return false;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    rows.stride = (size_t(info.output_width) * 3 + 3) & ~size_t(3);
    rows.pixels = std::make_unique_for_overwrite<uchar[]>(rows.stride * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = rows.pixels.get() + rows.stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}

// libjpeg alone: the file's bytes read, decoded into padded blue, green, red rows; stopped at the
// first warning when asked.
bool DecodeBare(const QString& path, bool stopAtWarning = false)
{
    const QByteArray bytes = ReadFile(path);
    jpeg_decompress_struct info{};
    StopAtWarning errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = StopAtWarning::Leave;
    if (stopAtWarning)
        errors.manager.emit_message = StopAtWarning::Message;
    Rows rows;
    const bool whole = ReadRows(info, errors.jump, bytes, rows);
    jpeg_destroy_decompress(&info);
    benchmark::DoNotOptimize(rows.pixels.get());
    return whole;
}

// What the check for coded data left unused costs on its own: the walk of every code of the
// file's bytes, as the check beside the decode walks them.
void WalkAlone(const QString& path)
{
    const QByteArray bytes = ReadFile(path);
    if (SequentialHuffmanWalk::Walk(reinterpret_cast<const uchar*>(bytes.constData()), size_t(bytes.size()))
        != SequentialHuffmanWalk::Verdict::EveryLastByteNeeded)
        std::abort();
}

// The body once per round, its wall time taken by hand and the CPU time of the whole process
// (every thread of it) reported beside.
template <typename Body>
void TimeRoundsWithCpu(benchmark::State& state, Body body)
{
    const double cpuStart = bench::CpuSeconds(RUSAGE_SELF);
    bench::TimeEachRound(state, body);
    bench::ReportCpu(state, bench::CpuSeconds(RUSAGE_SELF) - cpuStart);
}

void OursProgressive(benchmark::State& state)
{
    TimeRoundsWithCpu(state, [] { LoadOurs(TheInputs().progressive); });
}

void BareLibjpegProgressive(benchmark::State& state)
{
    TimeRoundsWithCpu(state, [] { DecodeBare(TheInputs().progressive); });
}

void OursBaseline(benchmark::State& state)
{
    TimeRoundsWithCpu(state, [] { LoadOurs(TheInputs().baseline); });
}

void BareLibjpegBaseline(benchmark::State& state)
{
    TimeRoundsWithCpu(state, [] { DecodeBare(TheInputs().baseline); });
}

void WalkBaseline(benchmark::State& state)
{
    TimeRoundsWithCpu(state, [] { WalkAlone(TheInputs().baseline); });
}

void OursRefusesDamaged(benchmark::State& state)
{
    TimeRoundsWithCpu(state, [] { RefuseOurs(TheInputs().damaged); });
}

void BareLibjpegStopsAtDamage(benchmark::State& state)
{
    TimeRoundsWithCpu(state, [] {
        if (DecodeBare(TheInputs().damaged, true))
            std::abort();
    });
}

}  // namespace

#define TALVORIUM_ROUNDS(name) \
    BENCHMARK(name)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true)->UseManualTime()
TALVORIUM_ROUNDS(OursProgressive);
TALVORIUM_ROUNDS(BareLibjpegProgressive);
TALVORIUM_ROUNDS(OursBaseline);
TALVORIUM_ROUNDS(BareLibjpegBaseline);
TALVORIUM_ROUNDS(WalkBaseline);
TALVORIUM_ROUNDS(OursRefusesDamaged);
TALVORIUM_ROUNDS(BareLibjpegStopsAtDamage);

namespace {

// The GOAL lines of one comparison: on wall time, and on the CPU time of every thread.
void PrintGoals(const bench::RatioReporter& reporter, const std::string& name, const char* ours, const char* reference,
                double wallGoal = 1.1, double cpuGoal = 1.1)
{
    const char* how = "both from the file's bytes; medians of 7 rounds a side, taking turns";
    bench::PrintGoal(name, reporter.wall(ours), reporter.wall(reference), "ms", bench::Goal::AtMost(wallGoal), how,
                     reporter.cpuRatio(ours, reference));
    bench::PrintGoal(name + " (CPU time of every thread)", reporter.cpu(ours), reporter.cpu(reference), "ms",
                     bench::Goal::AtMost(cpuGoal), how);
}

}  // namespace

int main(int argc, char** argv)
{
    // Both sides get a 36 MB picture buffer per round. Whether the allocator hands back memory
    // already mapped or maps it afresh (about 8,800 page faults, 150 to 250 ms on a virtual
    // machine) is its own choice from round to round, not the decode's work: both sides keep
    // their memory mapped, alike.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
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
    PrintGoals(reporter, "a 12 MP progressive photo loaded vs a bare libjpeg decode", "OursProgressive", "BareLibjpegProgressive");
    PrintGoals(reporter, "a 12 MP baseline photo loaded vs a bare libjpeg decode", "OursBaseline", "BareLibjpegBaseline", 1.15, 1.7);
    bench::PrintPartLine("the baseline photo's codes walked a second time, CPU (the check for coded data left unused)",
                         reporter.cpu("WalkBaseline"), "ms", reporter.cpu("OursBaseline"),
                         "the check walks every code again, making no coefficient, to learn whether each segment's last "
                         "byte was needed; no documented libjpeg call tells where the decode of the rows stopped in the data");
    const double oursLessCheck = reporter.cpu("OursBaseline") - reporter.cpu("WalkBaseline");
    const double bare = reporter.cpu("BareLibjpegBaseline");
    std::printf("PART the baseline photo loaded less that walk, CPU | %.3f ms | reference %.3f ms | ratio %.2f | the "
                "decode, the file's bytes and the picture's rows as the reference has them\n",
                oursLessCheck, bare, bare > 0 ? oursLessCheck / bare : 0.0);
    std::fflush(stdout);
    PrintGoals(reporter, "a 12 MP baseline photo damaged a tenth in, refused vs a bare decode stopped at its first warning",
               "OursRefusesDamaged", "BareLibjpegStopsAtDamage");
    benchmark::Shutdown();
    return 0;
}
