// The walk of a sequential JPEG's codes against the plain walk it must agree with: files of many
// writers, whole and damaged every way a transfer or a disk damages them.
#include "OneCodeAtATimeWalk.h"

#include "imaging/SequentialHuffmanWalk.h"
#include "support/LibjpegCompress.h"
#include "support/JpegScans.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdlib>
#include <functional>
#include <random>
#include <stop_token>
#include <string>
#include <vector>

#include <jpeglib.h>

#include <gtest/gtest.h>

namespace {

// A page as a scanner sees it: soft gradients with noise everywhere and dark strokes.
QImage ScannedPage(int width, int height, quint32 seed, int noise)
{
    QImage picture(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int jitter = int(seed >> 24) % (2 * noise + 1) - noise;
            const int base = (y / 7) % 5 == 0 && (x / 11) % 3 != 0 ? 40 : 210;
            picture.setPixel(x, y, qRgb(qBound(0, base + x / 9 + jitter, 255), qBound(0, base + y / 7 + jitter, 255),
                                        qBound(0, base - x / 12 + jitter, 255)));
        }
    return picture;
}

// Each channel's noise of its own: every scan of a file of one scan per component is large.
QImage ColourNoise(int width, int height, quint32 seed)
{
    QImage picture(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            picture.setPixel(x, y, qRgb(int(seed >> 24), int(seed >> 16) & 0xFF, int(seed >> 8) & 0xFF));
        }
    return picture;
}

// One-pixel stripes both ways: the highest frequency of every block is coded, so the blocks run
// to their last coefficient without an end of block.
QImage Checkerboard(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, (x + y) % 2 ? qRgb(250, 240, 230) : qRgb(10, 30, 20));
    return picture;
}

// Dots a block and more apart: runs of sixteen zeros and more between coefficients.
QImage SparseDots(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB888);
    picture.fill(QColor(128, 128, 128));
    for (int y = 0; y < height; y += 5)
        for (int x = (y * 3) % 13; x < width; x += 13)
            picture.setPixel(x, y, qRgb(255, 0, 255));
    return picture;
}

// One colour: with optimised tables, codes of one bit.
QImage Flat(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB888);
    picture.fill(QColor(90, 120, 200));
    return picture;
}

QByteArray QtJpeg(const QImage& picture, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(picture.save(&buffer, "jpeg", quality));
    return bytes;
}

// libjpeg's coder in this process, with whatever setUp asks after its defaults.
QByteArray LibjpegJpeg(const QImage& picture, int quality, const std::function<void(jpeg_compress_struct&)>& setUp = {})
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    return testsupport::LibjpegCompress(rgb.width(), rgb.height(), 3, JCS_RGB, quality,
                                        [&rgb](int row) { return rgb.constScanLine(row); }, setUp);
}

void OneScanPerComponent(jpeg_compress_struct& info)
{
    static const jpeg_scan_info scans[3] = {{1, {0}, 0, 63, 0, 0}, {1, {1}, 0, 63, 0, 0}, {1, {2}, 0, 63, 0, 0}};
    info.scan_info = scans;
    info.num_scans = 3;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The JPEG a tool writes of the picture at source (a file it reads): empty where it failed.
QByteArray ToolJpeg(const QString& tool, const QStringList& arguments, const QString& out)
{
    QFile::remove(out);
    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run.start(tool, arguments);
    if (!run.waitForFinished(-1) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
        return {};
    return ReadAll(out);
}

struct Written {
    std::string name;
    QByteArray jpeg;
};

// Sequential files of Qt, libjpeg, cjpeg, ImageMagick, and of ffmpeg's own coder and PIL where
// they are installed: every sampling, grey, CMYK, one scan per component, restart markers, tables
// of the standard and optimised ones, qualities from 10 to 100, sizes that end inside a block, a
// file of several pieces of the walk's buffer; files both smaller and larger than a scan from which
// the walk looks up runs of codes.
std::vector<Written> SequentialFiles(const QString& folder)
{
    const QImage page = ScannedPage(400, 300, 4711, 8);
    const QImage odd = ScannedPage(171, 93, 99, 30);
    std::vector<Written> files{
        {"qt q50", QtJpeg(page, 50)},
        {"qt q85", QtJpeg(page, 85)},
        {"qt q95 odd size", QtJpeg(odd, 95)},
        {"qt grey", QtJpeg(page.convertToFormat(QImage::Format_Grayscale8), 75)},
        {"qt large noisy", QtJpeg(ScannedPage(1400, 1000, 7, 24), 95)},
        {"libjpeg q100 noise", LibjpegJpeg(ScannedPage(240, 160, 3, 120), 100)},
        {"libjpeg q10", LibjpegJpeg(page, 10)},
        {"libjpeg checkerboard", LibjpegJpeg(Checkerboard(360, 264), 95)},
        {"libjpeg checkerboard optimised", LibjpegJpeg(Checkerboard(360, 264), 90, [](auto& info) { info.optimize_coding = TRUE; })},
        {"libjpeg sparse dots", LibjpegJpeg(SparseDots(480, 300), 98)},
        {"libjpeg flat optimised", LibjpegJpeg(Flat(2560, 1920), 75, [](auto& info) { info.optimize_coding = TRUE; })},
        {"libjpeg restart every MCU", LibjpegJpeg(page, 80, [](auto& info) { info.restart_interval = 1; })},
        {"libjpeg 4:1:1 restarts every 3 MCUs", LibjpegJpeg(page, 85,
                                                            [](auto& info) {
                                                                info.comp_info[0].h_samp_factor = 4;
                                                                info.comp_info[0].v_samp_factor = 1;
                                                                info.restart_interval = 3;
                                                            })},
        {"libjpeg scan per component", LibjpegJpeg(page, 85, OneScanPerComponent)},
        // Each scan's tables made for it: the second chroma scan's replace the first's.
        {"libjpeg scan per component optimised", LibjpegJpeg(ColourNoise(640, 480, 17), 92,
                                                             [](auto& info) {
                                                                 OneScanPerComponent(info);
                                                                 info.optimize_coding = TRUE;
                                                             })},
    };
    const QString ppm = folder + QStringLiteral("/page.ppm");
    const QString png = folder + QStringLiteral("/page.png");
    EXPECT_TRUE(page.save(ppm, "PPM"));
    EXPECT_TRUE(page.save(png, "PNG"));
    const QString out = folder + QStringLiteral("/out.jpg");
    const QString cjpeg = QStandardPaths::findExecutable(QStringLiteral("cjpeg"));
    EXPECT_FALSE(cjpeg.isEmpty()) << "cjpeg is one of the suite's tools";
    for (const QStringList& options : {QStringList{"-quality", "90", "-sample", "2x2", "-restart", "1"},
                                       QStringList{"-quality", "75", "-optimize"}, QStringList{"-quality", "60", "-grayscale"},
                                       QStringList{"-quality", "97", "-sample", "1x2", "-restart", "2B"}})
        files.push_back({"cjpeg " + options.join(u' ').toStdString(), ToolJpeg(cjpeg, options + QStringList{"-outfile", out, ppm}, out)});
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    EXPECT_FALSE(convert.isEmpty()) << "ImageMagick's convert is one of the suite's tools";
    for (const QStringList& options :
         {QStringList{"-sampling-factor", "2x1", "-quality", "85"}, QStringList{"-define", "jpeg:restart-interval=1", "-quality", "70"},
          QStringList{"-colorspace", "Gray", "-quality", "92"}, QStringList{"-colorspace", "CMYK", "-quality", "80"}})
        files.push_back({"convert " + options.join(u' ').toStdString(), ToolJpeg(convert, QStringList{png} + options + QStringList{out}, out)});
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    for (const QStringList& options : {QStringList{"-pix_fmt", "yuvj422p", "-q:v", "2"}, QStringList{"-pix_fmt", "yuvj420p", "-huffman", "optimal"}})
        if (!ffmpeg.isEmpty())
            files.push_back({"ffmpeg " + options.join(u' ').toStdString(),
                             ToolJpeg(ffmpeg, QStringList{"-loglevel", "error", "-y", "-i", png, "-frames:v", "1"} + options
                                                  + QStringList{"-c:v", "mjpeg", out},
                                      out)});
    const QString pil = QStringLiteral("from PIL import Image; import sys; Image.open(sys.argv[1]).save(sys.argv[2], quality=int(sys.argv[3]), "
                                       "optimize=True, subsampling=int(sys.argv[4]))");
    for (const auto& [quality, subsampling] : {std::pair{"95", "0"}, std::pair{"30", "2"}})
        if (QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import PIL")}) == 0)
            files.push_back({std::string("PIL q") + quality + " subsampling " + subsampling,
                             ToolJpeg(QStringLiteral("/usr/bin/python3"), {"-c", pil, png, out, quality, subsampling}, out)});
    return files;
}

// The file damaged the ways bytes get damaged: bits flipped, bytes put in, lost or overwritten,
// the file cut short, markers put in, lost or renumbered, bytes left before its end; each at
// places drawn from the seed, most of them in the coded data.
std::vector<Written> Damaged(const QByteArray& jpeg, quint32 seed)
{
    std::mt19937 random(seed);
    const std::vector<testsupport::JpegScanData> scans = testsupport::JpegScansOf(jpeg);
    const qsizetype begin = scans.empty() ? 2 : scans.front().begin;
    const qsizetype end = scans.empty() ? jpeg.size() : scans.back().end;
    const auto inData = [&] { return begin + qsizetype(random() % quint32(std::max<qsizetype>(1, end - begin))); };
    const auto anywhere = [&] { return qsizetype(random() % quint32(jpeg.size())); };
    std::vector<Written> damaged;
    const auto add = [&](const std::string& how, qsizetype at, const QByteArray& data) {
        damaged.push_back({how + " at " + std::to_string(at), data});
    };
    for (int i = 0; i < 12; ++i) {
        const qsizetype at = i < 10 ? inData() : anywhere();
        QByteArray data = jpeg;
        data[at] = char(uchar(data[at]) ^ uchar(1u << (random() % 8)));
        add("a bit flipped", at, data);
    }
    for (int i = 0; i < 6; ++i) {
        const qsizetype at = inData();
        QByteArray data = jpeg;
        for (qsizetype j = at; j < std::min(at + 1 + qsizetype(random() % 40), end); ++j)
            data[j] = char(random() % 0xFF);  // no 0xFF: no marker made
        add("bytes overwritten", at, data);
    }
    for (int i = 0; i < 6; ++i) {
        const qsizetype at = inData();
        add("a byte put in", at, jpeg.left(at) + char(random() % 0xFF) + jpeg.mid(at));
        add("a stuffed 0xFF put in", at, jpeg.left(at) + QByteArray("\xFF\x00", 2) + jpeg.mid(at));
        add("bytes lost", at, jpeg.left(at) + jpeg.mid(at + 1 + qsizetype(random() % 3)));
    }
    for (int i = 0; i < 5; ++i) {
        const qsizetype at = i < 4 ? inData() : anywhere();
        add("cut", at, jpeg.left(at));
        add("cut and ended", at, jpeg.left(at) + QByteArray("\xFF\xD9", 2));
    }
    add("cut before the end marker", end, jpeg.left(end));
    for (int i = 0; i < 4; ++i) {
        qsizetype at = inData();
        while (at > 0 && uchar(jpeg[at - 1]) == 0xFF)
            --at;
        add("a restart marker put in", at, jpeg.left(at) + QByteArray("\xFF", 1) + char(0xD0 + random() % 8) + jpeg.mid(at));
    }
    for (int count : {1, 3, 12}) {
        add("coded data left before the end", count, jpeg.left(end) + QByteArray(count, char(0x5A)) + jpeg.mid(end));
        add("zeros before the end", count, jpeg.left(end) + QByteArray(count, '\0') + jpeg.mid(end));
        add("0xFF fill before the end", count, jpeg.left(end) + QByteArray(count, char(0xFF)) + jpeg.mid(end));
    }
    // The restart markers of the data: each lost, renumbered, or with bytes or fill before it.
    std::vector<qsizetype> restarts;
    for (qsizetype at = begin; at + 1 < end; ++at)
        if (uchar(jpeg[at]) == 0xFF && (uchar(jpeg[at + 1]) & 0xF8) == 0xD0)
            restarts.push_back(at);
    for (int i = 0; i < 4 && !restarts.empty(); ++i) {
        const qsizetype at = restarts[random() % restarts.size()];
        add("a restart marker lost", at, jpeg.left(at) + jpeg.mid(at + 2));
        QByteArray renumbered = jpeg;
        renumbered[at + 1] = char(0xD0 + (uchar(jpeg[at + 1]) - 0xD0 + 1 + random() % 7) % 8);
        add("a restart marker renumbered", at, renumbered);
        add("a byte left before a restart marker", at, jpeg.left(at) + char(0x3C) + jpeg.mid(at));
        add("fill before a restart marker", at, jpeg.left(at) + QByteArray("\x00\xFF\xFF", 3) + jpeg.mid(at));
    }
    return damaged;
}

}  // namespace

// The walk decides as the plain walk of one code at a time does, and blanks the same bytes: on
// sequential files of every writer the suite has, whole, and damaged in the coded data, their
// markers and their end every way (the verdicts of all three kinds come up); on progressive and
// arithmetic files, which both leave undecided; and both hear a stop.
TEST(SequentialHuffmanWalk, DecidesAndBlanksAsTheWalkOfOneCodeAtATime)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    std::vector<Written> files = SequentialFiles(folder.path());
    files.push_back({"progressive", LibjpegJpeg(ScannedPage(200, 100, 5, 10), 80, [](auto& info) { jpeg_simple_progression(&info); })});
    files.push_back({"arithmetic", LibjpegJpeg(ScannedPage(200, 100, 5, 10), 80, [](auto& info) { info.arith_code = TRUE; })});
    using Verdict = SequentialHuffmanWalk::Verdict;
    int seen[3] = {};
    quint32 seed = 1;
    for (const Written& file : files) {
        SCOPED_TRACE(file.name);
        ASSERT_FALSE(file.jpeg.isEmpty());
        std::vector<Written> variants{{"whole", file.jpeg}};
        for (Written& damaged : Damaged(file.jpeg, seed++))
            variants.push_back(std::move(damaged));
        for (const Written& variant : variants) {
            SCOPED_TRACE(variant.name);
            const auto* data = reinterpret_cast<const uchar*>(variant.jpeg.constData());
            const size_t size = size_t(variant.jpeg.size());
            const Verdict verdict = SequentialHuffmanWalk::Walk(data, size);
            EXPECT_EQ(verdict, OneCodeAtATimeWalk::Walk(data, size));
            std::vector<uchar> blanked, reference;
            EXPECT_EQ(SequentialHuffmanWalk::WalkAndBlank(data, size, blanked), verdict);
            EXPECT_EQ(OneCodeAtATimeWalk::WalkAndBlank(data, size, reference), verdict);
            EXPECT_TRUE(blanked == reference) << "blanked copies of " << blanked.size() << " and " << reference.size() << " bytes";
            ++seen[int(verdict)];
        }
        const auto* data = reinterpret_cast<const uchar*>(file.jpeg.constData());
        std::stop_source stop;
        stop.request_stop();
        EXPECT_EQ(SequentialHuffmanWalk::Walk(data, size_t(file.jpeg.size()), stop.get_token()), Verdict::Undecided);
    }
    EXPECT_GT(seen[int(Verdict::EveryLastByteNeeded)], 100);
    EXPECT_GT(seen[int(Verdict::CodedDataUnused)], 100);
    EXPECT_GT(seen[int(Verdict::Undecided)], 100);
}
