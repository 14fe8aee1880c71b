// The JPEG loader and the reader's road to it for JPEG data under a TIFF name.
#include "ImagingTestImages.h"

#include "imaging/CDibRWQt.h"
#include "imaging/CImageResolutionReader.h"
#include "imaging/CJpegLoader.h"
#include "imaging/DocumentFileCheck.h"
#include "imaging/SequentialHuffmanWalk.h"
#include "support/LibjpegCompress.h"
#include "support/JpegScans.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"
#include "support/Waits.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <csetjmp>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include <jpeglib.h>

#include <gtest/gtest.h>

using namespace imagingtest;

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// Four quadrants: red, green, blue and white, at 72 dpi.
QImage ColourPicture()
{
    QImage picture(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.fillRect(0, 0, 32, 24, QColor(255, 0, 0));
    painter.fillRect(32, 0, 32, 24, QColor(0, 255, 0));
    painter.fillRect(0, 24, 32, 24, QColor(0, 0, 255));
    painter.fillRect(32, 24, 32, 24, QColor(255, 255, 255));
    painter.end();
    picture.setDotsPerMeterX(2835);
    picture.setDotsPerMeterY(2835);
    return picture;
}

// Left half grey 40, right half grey 200.
QImage GreyPicture()
{
    QImage picture(kWidth, kHeight, QImage::Format_Grayscale8);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            picture.scanLine(y)[x] = x < 32 ? 40 : 200;
    return picture;
}

// Pseudo-random colours: the scan data outweigh the tables many times.
QImage NoisyPicture()
{
    QImage picture(200, 150, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            picture.setPixel(x, y, seed >> 8);
        }
    return picture;
}

// A page as a scanner sees it: soft colour gradients with a little noise everywhere, so that
// every row of blocks holds coded data, and dark strokes.
QImage ScannedPicture()
{
    QImage picture(400, 300, QImage::Format_RGB32);
    quint32 seed = 4711;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int noise = int(seed >> 28) - 8;
            const bool stroke = (y / 6) % 4 == 0 && (x / 9) % 3 != 0;
            const int base = stroke ? 40 : 200;
            picture.setPixel(x, y, qRgb(qBound(0, base + x / 8 + noise, 255), qBound(0, base + y / 6 + noise, 255),
                                        qBound(0, base - x / 10 + noise, 255)));
        }
    return picture;
}

QString SaveJpeg(const QImage& picture, const QString& name)
{
    const QString path = testsupport::FreshFolder("jpeg-loader") + "/" + name;
    EXPECT_TRUE(picture.save(path, "jpeg", 95));
    return path;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// JPEG data of rows of `components` channels in `space`, at `quality` (0: libjpeg's default),
// with whatever else `setUp` asks of the compressor after its defaults are set.
QByteArray Compress(int width, int height, int components, J_COLOR_SPACE space, int quality,
                    const std::function<const uchar*(int)>& rowAt,
                    const std::function<void(jpeg_compress_struct&)>& setUp = {})
{
    return testsupport::LibjpegCompress(width, height, components, space, quality, rowAt, setUp);
}

// Four-channel (CMYK) JPEG data, as print shops send them.
QByteArray CmykJpeg()
{
    const std::vector<unsigned char> row(16 * 4, 100);
    return Compress(16, 16, 4, JCS_CMYK, 0, [&row](int) { return row.data(); });
}

enum class Coding { Baseline, Progressive, Arithmetic, ArithmeticProgressive };

// The picture's colours as JPEG data of the given coding, at quality 90.
QByteArray EncodeJpeg(const QImage& picture, Coding coding)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    return Compress(rgb.width(), rgb.height(), 3, JCS_RGB, 90, [&rgb](int y) { return rgb.constScanLine(y); },
                    [coding](jpeg_compress_struct& info) {
                        if (coding == Coding::Progressive || coding == Coding::ArithmeticProgressive)
                            jpeg_simple_progression(&info);
                        info.arith_code = coding == Coding::Arithmetic || coding == Coding::ArithmeticProgressive;
                    });
}

void ExpectNear(const QColor& actual, const QColor& expected, const char* where)
{
    EXPECT_NEAR(actual.red(), expected.red(), 12) << where;
    EXPECT_NEAR(actual.green(), expected.green(), 12) << where;
    EXPECT_NEAR(actual.blue(), expected.blue(), 12) << where;
}

TEST(JpegLoader, DecodesColourAndGreyAsTwentyFourBitsAtThreeHundredDpi)
{
    struct Case {
        const char* name;
        QImage picture;
        QColor left, right;  // centres of the upper left and upper right quadrants
    };
    for (const Case& c : {Case{"colour.jpg", ColourPicture(), QColor(255, 0, 0), QColor(0, 255, 0)},
                          Case{"grey.jpg", GreyPicture(), QColor(40, 40, 40), QColor(200, 200, 200)}}) {
        CRawImage image;
        ASSERT_EQ(CJpegLoader().Load(image, SaveJpeg(c.picture, c.name), 0), 1) << c.name;
        EXPECT_EQ(image.GetWidth(), kWidth);
        EXPECT_EQ(image.GetHeight(), kHeight);
        EXPECT_EQ(image.GetBitCount(), 24);
        EXPECT_EQ(image.GetRowBytes(), CDib::PaddedRowBytes(kWidth, 24));
        EXPECT_EQ(image.GetXDpi(), 300);
        EXPECT_EQ(image.GetYDpi(), 300);
        ExpectNear(Pixel24(image, 16, 12), c.left, c.name);
        ExpectNear(Pixel24(image, 48, 12), c.right, c.name);
    }
    CRawImage colour;
    ASSERT_EQ(CJpegLoader().Load(colour, SaveJpeg(ColourPicture(), "quadrants.jpg"), 0), 1);
    ExpectNear(Pixel24(colour, 16, 36), QColor(0, 0, 255), "lower left");
    ExpectNear(Pixel24(colour, 48, 36), QColor(255, 255, 255), "lower right");
}

// The decode writes its rows into memory that is not cleared first: the bytes that pad a row of
// an odd width to its four-byte end are zero all the same, whatever the memory held before, on
// the colour road and on the grey one.
TEST(JpegLoader, RowsOfAnOddWidthEndInZeroPadding)
{
    constexpr int kOddWidth = 5;
    struct Case {
        const char* name;
        QImage picture;
        int bits;
    };
    for (const Case& c : {Case{"colour", ColourPicture().scaled(kOddWidth, 7), 24},
                          Case{"grey", GreyPicture().scaled(kOddWidth, 7), 8}}) {
        SCOPED_TRACE(c.name);
        const QByteArray jpeg = ReadAll(SaveJpeg(c.picture, QString::fromLatin1(c.name) + "-odd.jpg"));
        const qint64 rowBytes = CDib::PaddedRowBytes(kOddWidth, c.bits);
        for (int round = 0; round < 8; ++round) {
            {
                // Memory of the picture's size, left full of non-zero bytes for the next to take.
                std::vector<uchar> before(size_t(rowBytes * 7), 0xA5);
                ASSERT_EQ(before.back(), 0xA5);
            }
            CRawImage image;
            ASSERT_EQ(CJpegLoader::DecodeInMemory(image, reinterpret_cast<const uchar*>(jpeg.constData()), size_t(jpeg.size())),
                      CJpegLoader::Verdict::Decoded);
            ASSERT_EQ(image.GetBitCount(), c.bits);
            ASSERT_EQ(image.GetRowBytes(), rowBytes);
            for (int y = 0; y < image.GetHeight(); ++y)
                for (qint64 x = kOddWidth * c.bits / 8; x < rowBytes; ++x)
                    ASSERT_EQ(image.GetRow(y)[x], 0) << "row " << y << " byte " << x;
        }
    }
}

TEST(JpegLoader, RefusesWhatItCannotDecodeWhole)
{
    const QString folder = testsupport::FreshFolder("jpeg-loader-bad");
    const QByteArray whole = ReadAll(SaveJpeg(NoisyPicture(), "whole.jpg"));
    ASSERT_GT(whole.size(), 20000);
    struct Case {
        const char* name;
        QByteArray data;
    };
    for (const Case& c : {Case{"truncated.jpg", whole.left(whole.size() / 2)},
                          Case{"cut-end-marker-put-back.jpg", whole.left(whole.size() / 2) + QByteArray("\xFF\xD9", 2)},
                          Case{"header-only.jpg", whole.left(120)},
                          Case{"empty.jpg", QByteArray()},
                          Case{"text.jpg", QByteArray("not a picture")},
                          Case{"cmyk.jpg", CmykJpeg()}}) {
        const QString path = folder + "/" + c.name;
        WriteAll(path, c.data);
        CRawImage image;
        image.Create(8, 8, 24, 300);
        EXPECT_EQ(CJpegLoader().Load(image, path, 0), 0) << c.name;
        EXPECT_TRUE(image.IsEmpty()) << c.name;
    }
    CRawImage image;
    EXPECT_EQ(CJpegLoader().Load(image, folder + "/missing.jpg", 0), 0);

    // Without only its end marker the file still holds every row.
    WriteAll(folder + "/no-end-marker.jpg", whole.left(whole.size() - 2));
    EXPECT_EQ(CJpegLoader().Load(image, folder + "/no-end-marker.jpg", 0), 1);
}

// Whatever the coding, a picture loads only when every row came from the file: a file cut
// anywhere is refused on both roads (the loader and the image reader), also with an end marker
// put back or when it stops between the scans of a progressive picture, while a file that lacks
// only its end marker holds every row and loads.
TEST(JpegLoader, LoadsOnlyPicturesWhoseEveryRowIsInTheFile)
{
    const QString folder = testsupport::FreshFolder("jpeg-loader-codings");
    const QByteArray endMarker("\xFF\xD9", 2);
    const QImage picture = ScannedPicture();
    for (const Coding coding : {Coding::Baseline, Coding::Progressive, Coding::Arithmetic, Coding::ArithmeticProgressive}) {
        SCOPED_TRACE(int(coding));
        const QByteArray whole = EncodeJpeg(picture, coding);
        ASSERT_GT(whole.size(), 20000);
        struct Case {
            const char* name;
            QByteArray data;
            bool loads;
        };
        std::vector<Case> cases = {
            {"whole.jpg", whole, true},
            {"no-end-marker.jpg", whole.left(whole.size() - 2), true},
            {"half.jpg", whole.left(whole.size() / 2), false},
            {"half-end-marker.jpg", whole.left(whole.size() / 2) + endMarker, false},
            {"three-quarters.jpg", whole.left(whole.size() * 3 / 4), false},
            {"three-quarters-end-marker.jpg", whole.left(whole.size() * 3 / 4) + endMarker, false},
        };
        if (coding == Coding::Progressive || coding == Coding::ArithmeticProgressive) {
            // Cut where the luminance's high band would begin: that band was never sent.
            const qsizetype highBand = whole.lastIndexOf(QByteArray("\xFF\xDA", 2), testsupport::JpegScansOf(whole)[4].begin);
            ASSERT_GT(highBand, 0);
            cases.push_back({"before-a-bands-first-scan.jpg", whole.left(highBand), false});
        }
        CRawImage wholePicture;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const QString path = folder + QStringLiteral("/%1-%2").arg(int(coding)).arg(c.name);
            WriteAll(path, c.data);
            CRawImage loaded;
            EXPECT_EQ(CJpegLoader().Load(loaded, path, 0), c.loads ? 1 : 0);
            EXPECT_EQ(loaded.IsEmpty(), !c.loads);
            EXPECT_EQ(CJpegLoader::CheckInMemory(reinterpret_cast<const uchar*>(c.data.constData()), size_t(c.data.size())),
                      c.loads ? CJpegLoader::Verdict::Decoded : CJpegLoader::Verdict::Damaged);
            CRawImage read;
            EXPECT_EQ(read.Load(path), c.loads ? 0 : 1);
            ASSERT_EQ(read.IsEmpty(), !c.loads);
            if (c.loads) {
                EXPECT_EQ(QSize(read.GetWidth(), read.GetHeight()), picture.size());
                // The same rows as the whole file gives, the last ones included.
                if (wholePicture.IsEmpty())
                    wholePicture.Load(path);
                else
                    EXPECT_EQ(read.ImageView(), wholePicture.ImageView());
            }
        }
    }
}

enum class Script { Baseline, Progressive, ScanPerComponent, Restarts, ShortProgression };

// The picture as JPEG data of one of the scripts libjpeg writes: one scan; its usual progression
// (ten scans for colour, six for grey); one sequential scan per component; one scan with a
// restart marker after every row of blocks; a colour progression that sends every band once and
// leaves the low bits unrefined.
QByteArray EncodeScript(const QImage& picture, Script script, bool grey = false)
{
    const QImage pixels = picture.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    jpeg_scan_info perComponent[3];
    return Compress(pixels.width(), pixels.height(), grey ? 1 : 3, grey ? JCS_GRAYSCALE : JCS_RGB, 90,
                    [&pixels](int y) { return pixels.constScanLine(y); },
                    [script, &perComponent](jpeg_compress_struct& info) {
                        if (script == Script::Progressive)
                            jpeg_simple_progression(&info);
                        if (script == Script::ScanPerComponent) {
                            for (int component = 0; component < info.num_components; ++component)
                                perComponent[component] = jpeg_scan_info{1, {component, 0, 0, 0}, 0, 63, 0, 0};
                            info.scan_info = perComponent;
                            info.num_scans = info.num_components;
                        }
                        if (script == Script::Restarts)
                            info.restart_in_rows = 1;
                        static const jpeg_scan_info kShortProgression[] = {
                            {3, {0, 1, 2, 0}, 0, 0, 0, 1}, {1, {0, 0, 0, 0}, 1, 5, 0, 2}, {1, {2, 0, 0, 0}, 1, 63, 0, 1},
                            {1, {1, 0, 0, 0}, 1, 63, 0, 1}, {1, {0, 0, 0, 0}, 6, 63, 0, 2}};
                        if (script == Script::ShortProgression) {
                            info.scan_info = kShortProgression;
                            info.num_scans = 5;
                        }
                    });
}

const QByteArray kEndMarker("\xFF\xD9", 2);

using testsupport::JpegCutAfterScans;
using testsupport::JpegScansOf;

// The data with bytes that are neither 0xFF nor part of a marker put into the scan at a place.
QByteArray WithBytesPut(const QByteArray& jpeg, qsizetype at, int count, quint32 seed)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1664525u + 1013904223u;
        bytes += char(uchar(seed >> 24) % 0xFF);
    }
    return jpeg.left(at) + bytes + jpeg.mid(at);
}

// The data with fill put before the end marker, as some cameras write them.
QByteArray WithFillBeforeEnd(const QByteArray& jpeg, const QByteArray& fill)
{
    return jpeg.left(jpeg.size() - 2) + fill + kEndMarker;
}

// The data without the scan of the given number (from 0), its header included.
QByteArray WithoutScan(const QByteArray& jpeg, size_t scan)
{
    const testsupport::JpegScanData data = JpegScansOf(jpeg)[scan];
    const qsizetype header = jpeg.lastIndexOf(QByteArray("\xFF\xDA", 2), data.begin);
    return jpeg.left(header) + jpeg.mid(data.end);
}

// A page as a scanner sees it above, blank paper below: the arithmetic coder codes the blank
// part as zeros, which it leaves out at the end of a scan.
QImage BlankBottomPicture()
{
    QImage picture = ScannedPicture();
    QPainter(&picture).fillRect(0, 96, picture.width(), picture.height() - 96, Qt::white);
    return picture;
}

// A JPEG is taken only when some scan coded each component and each coefficient band and the
// decoder made nothing up on the way: a progressive file cut before a band's first scan with its
// end marker put back, or a sequential file with a scan per component cut after the luminance,
// is decoded by libjpeg without a word, blurred or grey; bytes taken out of the scan data leave
// the decoder short of data or at a restart marker out of turn; a refinement whose band never
// came refines made-up bits; libjpeg calls bytes other than fill between markers corrupt data.
// Fill the decoder skips (before restart and end markers and between the header's markers), the
// low bits a scan script never meant to refine and the zeros an arithmetic coder leaves out take
// nothing from the picture: those files load, with the pixels of the file without them. Every road (the loader, the check at an eighth of the size,
// the image reader) gives the same verdict.
TEST(JpegLoader, TakesOnlyPicturesWhoseScansCodedEveryBand)
{
    const QString folder = testsupport::FreshFolder("jpeg-loader-scans");
    const QImage picture = ScannedPicture();
    const QByteArray progressive = EncodeScript(picture, Script::Progressive);
    const QByteArray greyProgressive = EncodeScript(picture, Script::Progressive, true);
    const QByteArray perComponent = EncodeScript(picture, Script::ScanPerComponent);
    const QByteArray restarts = EncodeScript(picture, Script::Restarts);
    const QByteArray baseline = EncodeScript(picture, Script::Baseline);
    const QByteArray shortProgression = EncodeScript(picture, Script::ShortProgression);
    const QByteArray arithmeticBlank = EncodeJpeg(BlankBottomPicture(), Coding::Arithmetic);
    const QByteArray arithmeticProgressiveBlank = EncodeJpeg(BlankBottomPicture(), Coding::ArithmeticProgressive);
    ASSERT_EQ(JpegScansOf(progressive).size(), 10u);
    ASSERT_EQ(JpegScansOf(greyProgressive).size(), 6u);
    ASSERT_EQ(JpegScansOf(perComponent).size(), 3u);
    ASSERT_EQ(JpegScansOf(restarts).size(), 1u);
    ASSERT_EQ(JpegScansOf(shortProgression).size(), 5u);
    const testsupport::JpegScanData restartScan = JpegScansOf(restarts)[0];
    const testsupport::JpegScanData baselineScan = JpegScansOf(baseline)[0];
    const qsizetype restartMiddle = (restartScan.begin + restartScan.end) / 2;
    const qsizetype baselineMiddle = (baselineScan.begin + baselineScan.end) / 2;
    // Where stray bytes go between two of the header's markers, before any scan.
    const qsizetype firstTable = progressive.indexOf(QByteArray("\xFF\xDB", 2));
    ASSERT_GT(firstTable, 0);
    const qsizetype afterThirdScan = JpegScansOf(progressive)[2].end;
    const QByteArray junk("\x12\x34 muxer junk \x00\x01", 17);

    struct Case {
        QString name;
        QByteArray data;
        bool loads;
        QByteArray sameAs = {};  // a file that must give the same pixels
    };
    std::vector<Case> cases = {
        {"progressive", progressive, true},
        {"grey-progressive", greyProgressive, true},
        {"scan-per-component", perComponent, true},
        {"restarts", restarts, true},
        {"short-progression", shortProgression, true},
        {"arithmetic-blank-bottom", arithmeticBlank, true},
        {"arithmetic-progressive-blank-bottom", arithmeticProgressiveBlank, true},
        {"fill-in-header", progressive.left(firstTable) + QByteArray("\x00\x00\xFF", 3) + progressive.mid(firstTable), true, progressive},
        {"restarts-zero-fill", testsupport::JpegWithFillBeforeRestarts(restarts, QByteArray(3, '\0')), true, restarts},
        {"restarts-mixed-fill", testsupport::JpegWithFillBeforeRestarts(restarts, QByteArray("\x00\xFF\x00\xFF\xFF", 5)), true, restarts},
        {"end-marker-fill", WithFillBeforeEnd(baseline, QByteArray(300, '\0')), true, baseline},
        {"progressive-end-marker-fill", WithFillBeforeEnd(progressive, QByteArray("\x00\xFF\x00\x00", 4)), true, progressive},
        // Bytes other than fill where a scan's coded data end are coded data the decoder never
        // used: the picture is not the one the file was written with.
        {"progressive-end-marker-other-bytes", WithFillBeforeEnd(progressive, QByteArray("\x00\x00\x55\xAA", 4)), false},
        {"junk-between-scans", progressive.left(afterThirdScan) + junk + progressive.mid(afterThirdScan), false},
        // libjpeg says of bytes other than fill between the header's markers that they are corrupt data.
        {"junk-in-header", progressive.left(firstTable) + QByteArray(5, '\x11') + progressive.mid(firstTable), false},
        {"per-component-cut-after-luminance", JpegCutAfterScans(perComponent, 1), false},
        {"per-component-cut-after-two", JpegCutAfterScans(perComponent, 2), false},
        {"short-progression-cut-after-4", JpegCutAfterScans(shortProgression, 4), false},
        {"progressive-band-never-sent-but-refined", WithoutScan(progressive, 1), false},
        {"arithmetic-blank-bottom-cut-above-the-blank",
         arithmeticBlank.left(JpegScansOf(arithmeticBlank)[0].begin + 3000) + kEndMarker, false},
        // Bytes taken out of or put into coded data change the values decoded after them; the
        // decoder neither ran short nor met a code no table holds, but finished its blocks with
        // coded data left before the next marker.
        {"restarts-16-bytes-out", restarts.left(restartMiddle) + restarts.mid(restartMiddle + 16), false},
        {"restarts-byte-in", WithBytesPut(restarts, restartMiddle, 1, 7), false},
        {"baseline-byte-in", WithBytesPut(baseline, baselineMiddle, 1, 7), false},
    };
    // Libjpeg's usual progression sends every band once in its first five scans (three for grey)
    // and refines the low bits after them: a file cut after those holds every band.
    for (size_t scans = 1; scans < 10; ++scans)
        cases.push_back({QStringLiteral("progressive-cut-after-%1").arg(scans), JpegCutAfterScans(progressive, scans), scans >= 5});
    for (size_t scans = 1; scans < 6; ++scans)
        cases.push_back(
            {QStringLiteral("grey-progressive-cut-after-%1").arg(scans), JpegCutAfterScans(greyProgressive, scans), scans >= 3});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString path = folder + u'/' + c.name + QStringLiteral(".jpg");
        WriteAll(path, c.data);
        CRawImage loaded;
        EXPECT_EQ(CJpegLoader().Load(loaded, path, 0), c.loads ? 1 : 0);
        EXPECT_EQ(CJpegLoader::CheckInMemory(reinterpret_cast<const uchar*>(c.data.constData()), size_t(c.data.size())),
                  c.loads ? CJpegLoader::Verdict::Decoded : CJpegLoader::Verdict::Damaged);
        CRawImage read;
        EXPECT_EQ(read.Load(path), c.loads ? 0 : 1);
        EXPECT_EQ(read.IsEmpty(), !c.loads);
        if (c.loads) {
            EXPECT_EQ(QSize(read.GetWidth(), read.GetHeight()), picture.size());
        }
        if (!c.sameAs.isEmpty()) {
            CRawImage expected;
            ASSERT_EQ(CJpegLoader::DecodeInMemory(expected, reinterpret_cast<const uchar*>(c.sameAs.constData()),
                                                  size_t(c.sameAs.size())),
                      CJpegLoader::Verdict::Decoded);
            EXPECT_EQ(loaded.ImageView(), expected.ImageView());
        }
    }
}

namespace {

// Coded data the decoder never uses: bytes (never 0xFF, which would start a marker) put after
// the coded data of the middle scan, before the marker that ends them, or before a restart marker
// in its middle when there is one.
QByteArray WithLeftoverData(const QByteArray& jpeg, int count, bool beforeRestart, quint32 seed)
{
    const std::vector<testsupport::JpegScanData> scans = JpegScansOf(jpeg);
    const testsupport::JpegScanData scan = scans[scans.size() / 2];
    qsizetype at = scan.end;
    if (beforeRestart) {
        for (qsizetype i = (scan.begin + scan.end) / 2; i + 1 < scan.end; ++i)
            if (uchar(jpeg[i]) == 0xFF && (uchar(jpeg[i + 1]) & 0xF8) == 0xD0) {
                at = i;
                break;
            }
    }
    return WithBytesPut(jpeg, at, count, seed);
}

// The picture coded with arithmetic coding and a restart marker after every row of blocks.
QByteArray ArithmeticWithRestarts(const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    return Compress(rgb.width(), rgb.height(), 3, JCS_RGB, 90, [&rgb](int y) { return rgb.constScanLine(y); },
                    [](jpeg_compress_struct& info) {
                        info.arith_code = TRUE;
                        info.restart_in_rows = 1;
                    });
}

}  // namespace

// Coded data the decoder never used, left before the marker that ends a scan or a restart
// interval (as when bytes flipped, overwritten or put in make it finish its blocks early; one
// byte, a few the decoder fetches ahead and drops, or many it skips): refused, whatever the
// coding, on the loader and the check alike. Fill of 0x00 or 0xFF
// before the end marker or a restart marker is no coded data: those files load with the pixels
// of the file without it.
TEST(JpegLoader, RefusesLeftoverCodedDataAndTakesFill)
{
    const QImage picture = ScannedPicture();
    const QByteArray restarts = EncodeScript(picture, Script::Restarts);
    const QByteArray arithmeticRestarts = ArithmeticWithRestarts(picture);
    struct Coded {
        const char* name;
        QByteArray jpeg;
        bool restarts;
        bool arithmetic;
    };
    const Coded codings[] = {
        {"baseline", EncodeScript(picture, Script::Baseline), false, false},
        {"restarts", restarts, true, false},
        {"progressive", EncodeScript(picture, Script::Progressive), false, false},
        {"arithmetic", EncodeJpeg(picture, Coding::Arithmetic), false, true},
        {"arithmetic-restarts", arithmeticRestarts, true, true},
        {"arithmetic-progressive", EncodeJpeg(picture, Coding::ArithmeticProgressive), false, true},
    };
    const auto verdict = [](const QByteArray& data) {
        return CJpegLoader::CheckInMemory(reinterpret_cast<const uchar*>(data.constData()), size_t(data.size()));
    };
    for (const Coded& coded : codings) {
        SCOPED_TRACE(coded.name);
        CRawImage whole;
        ASSERT_EQ(CJpegLoader::DecodeInMemory(whole, reinterpret_cast<const uchar*>(coded.jpeg.constData()), size_t(coded.jpeg.size())),
                  CJpegLoader::Verdict::Decoded);
        std::vector<std::pair<std::string, QByteArray>> padded = {
            {"zeros-before-end", WithFillBeforeEnd(coded.jpeg, QByteArray(40, '\0'))},
            {"ff-before-end", WithFillBeforeEnd(coded.jpeg, QByteArray(40, '\xFF'))},
        };
        if (coded.restarts) {
            padded.push_back({"zeros-before-restarts", testsupport::JpegWithFillBeforeRestarts(coded.jpeg, QByteArray(12, '\0'))});
            padded.push_back({"ff-before-restarts", testsupport::JpegWithFillBeforeRestarts(coded.jpeg, QByteArray(12, '\xFF'))});
        }
        for (const auto& [name, data] : padded) {
            SCOPED_TRACE(name);
            CRawImage loaded;
            ASSERT_EQ(CJpegLoader::DecodeInMemory(loaded, reinterpret_cast<const uchar*>(data.constData()), size_t(data.size())),
                      CJpegLoader::Verdict::Decoded);
            EXPECT_EQ(loaded.ImageView(), whole.ImageView());
            EXPECT_EQ(verdict(data), CJpegLoader::Verdict::Decoded);
        }
        // The arithmetic decoder takes the bytes after a segment's coded data into its register
        // as the zeros its coder left out: a few such bytes cannot be told from those. A
        // progressive scan's decoder drops a few bytes after its data without a word as well
        // (libjpeg's own decoder takes such a file): only more than it fetches ahead are told.
        const bool progressive = std::string(coded.name) == "progressive";
        for (const int count : coded.arithmetic ? std::vector<int>{8, 40} : progressive ? std::vector<int>{40} : std::vector<int>{1, 3, 40}) {
            for (const bool beforeRestart : {false, true}) {
                if (beforeRestart && !coded.restarts)
                    continue;
                SCOPED_TRACE(std::to_string(count) + (beforeRestart ? " bytes before a restart" : " bytes after the scan"));
                const QByteArray data = WithLeftoverData(coded.jpeg, count, beforeRestart, quint32(count) * 7u);
                CRawImage loaded;
                EXPECT_EQ(CJpegLoader::DecodeInMemory(loaded, reinterpret_cast<const uchar*>(data.constData()), size_t(data.size())),
                          CJpegLoader::Verdict::Damaged);
                EXPECT_EQ(verdict(data), CJpegLoader::Verdict::Damaged);
            }
        }
    }
}

// A photo-sized file has its leftover coded data looked for beside its decode: the same verdicts
// as a small file's, on the decode and on the check, with restart markers or without.
TEST(JpegLoader, RefusesLeftoverCodedDataInLargeFilesAlike)
{
    const QImage picture = ScannedPicture().scaled(1200, 900);
    for (const auto& [name, script] : {std::pair{"baseline", Script::Baseline}, std::pair{"restarts", Script::Restarts}}) {
        SCOPED_TRACE(name);
        const QByteArray jpeg = EncodeScript(picture, script);
        ASSERT_GT(jpeg.size(), 128 * 1024) << "a file as large as a photo's";
        const auto decode = [](const QByteArray& data) {
            CRawImage loaded;
            return CJpegLoader::DecodeInMemory(loaded, reinterpret_cast<const uchar*>(data.constData()), size_t(data.size()));
        };
        const auto check = [](const QByteArray& data) {
            return CJpegLoader::CheckInMemory(reinterpret_cast<const uchar*>(data.constData()), size_t(data.size()));
        };
        EXPECT_EQ(decode(jpeg), CJpegLoader::Verdict::Decoded);
        EXPECT_EQ(check(jpeg), CJpegLoader::Verdict::Decoded);
        for (const int count : {1, 3, 40}) {
            for (const bool beforeRestart : {false, true}) {
                if (beforeRestart && script != Script::Restarts)
                    continue;
                SCOPED_TRACE(std::to_string(count) + (beforeRestart ? " bytes before a restart" : " bytes after the scan"));
                const QByteArray data = WithLeftoverData(jpeg, count, beforeRestart, quint32(count) * 7u);
                EXPECT_EQ(decode(data), CJpegLoader::Verdict::Damaged);
                EXPECT_EQ(check(data), CJpegLoader::Verdict::Damaged);
            }
        }
    }
}

namespace {

// What libjpeg's decoder says of JPEG data read through to the end: the picture's size and
// channels, and whether it gave a warning on the way. An error leaves the size at zero.
struct LibjpegReading {
    int width = 0, height = 0, components = 0;
    bool warned = false;
};

struct WarningCount {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
    static void Note(j_common_ptr common, int level)
    {
        if (level < 0)
            reinterpret_cast<WarningCount*>(common->err)->warned = true;
    }
    [[noreturn]] static void Leave(j_common_ptr common) { std::longjmp(reinterpret_cast<WarningCount*>(common->err)->jump, 1); }
    bool warned = false;
};

bool ReadThrough(jpeg_decompress_struct& info, WarningCount& errors, const std::vector<uchar>& data)
{
    if (setjmp(errors.jump))
        return false;
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               info.output_width * JDIMENSION(info.output_components), 1);
    while (info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, row, 1);
    jpeg_finish_decompress(&info);
    return true;
}

LibjpegReading ReadWithLibjpeg(const std::vector<uchar>& data)
{
    jpeg_decompress_struct info{};
    WarningCount errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = WarningCount::Leave;
    errors.manager.emit_message = WarningCount::Note;
    LibjpegReading reading;
    if (ReadThrough(info, errors, data))
        reading = {int(info.image_width), int(info.image_height), info.num_components, errors.warned};
    jpeg_destroy_decompress(&info);
    return reading;
}

SequentialHuffmanWalk::Verdict Walked(const QByteArray& jpeg)
{
    return SequentialHuffmanWalk::Walk(reinterpret_cast<const uchar*>(jpeg.constData()), size_t(jpeg.size()));
}

// The picture coded sequentially with the given chroma sampling (horizontal, vertical for the
// first component; the others 1 x 1) and optimised tables or libjpeg's standard ones.
QByteArray Sampled(const QImage& picture, int horizontal, int vertical, bool optimised)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    return Compress(rgb.width(), rgb.height(), 3, JCS_RGB, 85, [&rgb](int y) { return rgb.constScanLine(y); },
                    [=](jpeg_compress_struct& info) {
                        info.comp_info[0].h_samp_factor = horizontal;
                        info.comp_info[0].v_samp_factor = vertical;
                        info.optimize_coding = optimised;
                    });
}

}  // namespace

// The walk of a sequential file's codes decides, for the files sequential coders write, whether
// each segment needed its last coded byte, as a decode of the file with those bytes cut out
// tells: every layout of blocks (chroma samplings, grey, one scan per component, restart markers,
// sizes that end inside a block, optimised tables) is decided whole, and its copy with the coded
// data blanked is one libjpeg reads without a word, as a picture of the same size. Coded data
// left unused before the end of a scan or a restart marker are found; what the walk does not
// follow (progressive or arithmetic coding, a file cut inside its scan) it leaves undecided.
TEST(SequentialHuffmanWalk, DecidesWhatSequentialCodersWriteAndBlanksTheirCodedData)
{
    const QImage picture = ScannedPicture();
    const QImage odd = picture.scaled(171, 93);
    const std::pair<const char*, QByteArray> files[] = {
        {"4:2:0", Sampled(picture, 2, 2, false)},
        {"4:4:4", Sampled(picture, 1, 1, false)},
        {"4:2:2", Sampled(picture, 2, 1, false)},
        {"4:4:0 optimised", Sampled(picture, 1, 2, true)},
        {"4:1:1 at an odd size", Sampled(odd, 4, 1, false)},
        {"odd size optimised", Sampled(odd, 2, 2, true)},
        {"grey", EncodeScript(picture, Script::Baseline, true)},
        {"scan per component", EncodeScript(picture, Script::ScanPerComponent)},
        {"scan per component at an odd size", EncodeScript(odd, Script::ScanPerComponent)},
        {"restarts", EncodeScript(picture, Script::Restarts)},
        {"cmyk", CmykJpeg()},
    };
    for (const auto& [name, jpeg] : files) {
        SCOPED_TRACE(name);
        const auto* data = reinterpret_cast<const uchar*>(jpeg.constData());
        const std::vector<uchar> whole(data, data + jpeg.size());
        const LibjpegReading original = ReadWithLibjpeg(whole);
        ASSERT_GT(original.width, 0);
        ASSERT_FALSE(original.warned);
        std::vector<uchar> blanked;
        EXPECT_EQ(SequentialHuffmanWalk::WalkAndBlank(data, size_t(jpeg.size()), blanked),
                  SequentialHuffmanWalk::Verdict::EveryLastByteNeeded);
        // Optimised tables hold codes only for the symbols the picture uses: where a zero block
        // has none, no copy is made (the file itself is read then).
        const bool optimised = std::string(name).find("optimised") != std::string::npos;
        if (!optimised) {
            EXPECT_FALSE(blanked.empty());
        }
        if (!blanked.empty()) {
            const LibjpegReading copy = ReadWithLibjpeg(blanked);
            EXPECT_EQ(copy.width, original.width);
            EXPECT_EQ(copy.height, original.height);
            EXPECT_EQ(copy.components, original.components);
            EXPECT_FALSE(copy.warned);
        }

        if (std::string(name) == "cmyk")
            continue;
        const bool restarts = std::string(name) == "restarts";
        for (const int count : {1, 2, 5, 8}) {
            for (const bool beforeRestart : {false, true}) {
                if (beforeRestart && !restarts)
                    continue;
                SCOPED_TRACE(std::to_string(count) + (beforeRestart ? " bytes before a restart" : " bytes after the scan"));
                EXPECT_EQ(Walked(WithLeftoverData(jpeg, count, beforeRestart, quint32(count) * 11u)),
                          SequentialHuffmanWalk::Verdict::CodedDataUnused);
            }
        }
        const testsupport::JpegScanData scan = JpegScansOf(jpeg).front();
        EXPECT_EQ(Walked(jpeg.left((scan.begin + scan.end) / 2)), SequentialHuffmanWalk::Verdict::Undecided) << "cut inside its scan";
    }
    EXPECT_EQ(Walked(EncodeScript(picture, Script::Progressive)), SequentialHuffmanWalk::Verdict::Undecided);
    EXPECT_EQ(Walked(EncodeJpeg(picture, Coding::Arithmetic)), SequentialHuffmanWalk::Verdict::Undecided);
    EXPECT_EQ(Walked(QByteArray("not a picture")), SequentialHuffmanWalk::Verdict::Undecided);
}

// Where the walk found the coded data sound, the check reads the copy with the coded data blanked:
// what lies outside the coded data is judged as a read of the whole file judges it. A file with no
// quantisation table, and one whose last scan names the first component again so that the third
// is never coded, have sound coded data and are refused all the same; fill before the end marker
// is taken.
TEST(JpegLoader, CheckJudgesWhatLiesOutsideTheCodedDataAsBefore)
{
    const QImage picture = ScannedPicture();
    const QByteArray jpeg = Sampled(picture, 2, 2, false);
    QByteArray withoutTables = jpeg;
    for (qsizetype at = 2; at + 4 <= withoutTables.size() && uchar(withoutTables[at]) == 0xFF;) {
        const qsizetype length = 2 + ((uchar(withoutTables[at + 2]) << 8) | uchar(withoutTables[at + 3]));
        if (uchar(withoutTables[at + 1]) == 0xDB)
            withoutTables.remove(at, length);
        else if (uchar(withoutTables[at + 1]) == 0xDA)
            break;
        else
            at += length;
    }
    // One scan per component, all three at full size: each scan codes as many blocks.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    jpeg_scan_info perComponent[3];
    QByteArray firstComponentTwice = Compress(rgb.width(), rgb.height(), 3, JCS_RGB, 85, [&rgb](int y) { return rgb.constScanLine(y); },
                                              [&perComponent](jpeg_compress_struct& info) {
                                                  info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 1;
                                                  for (int component = 0; component < 3; ++component)
                                                      perComponent[component] = jpeg_scan_info{1, {component, 0, 0, 0}, 0, 63, 0, 0};
                                                  info.scan_info = perComponent;
                                                  info.num_scans = 3;
                                              });
    const testsupport::JpegScanData last = JpegScansOf(firstComponentTwice).back();
    const qsizetype lastHeader = firstComponentTwice.lastIndexOf(QByteArray("\xFF\xDA", 2), last.begin);
    const qsizetype firstHeader = firstComponentTwice.indexOf(QByteArray("\xFF\xDA", 2));
    firstComponentTwice[lastHeader + 5] = firstComponentTwice[firstHeader + 5];
    const auto check = [](const QByteArray& data) {
        return CJpegLoader::CheckInMemory(reinterpret_cast<const uchar*>(data.constData()), size_t(data.size()));
    };
    EXPECT_EQ(check(jpeg), CJpegLoader::Verdict::Decoded);
    EXPECT_EQ(check(WithFillBeforeEnd(jpeg, QByteArray(6, '\xFF'))), CJpegLoader::Verdict::Decoded);
    for (const auto& [name, data] : {std::pair{"no quantisation table", withoutTables}, std::pair{"first component twice", firstComponentTwice}}) {
        SCOPED_TRACE(name);
        std::vector<uchar> blanked;
        SequentialHuffmanWalk::WalkAndBlank(reinterpret_cast<const uchar*>(data.constData()), size_t(data.size()), blanked);
        EXPECT_FALSE(blanked.empty()) << "the coded data are sound: the blanked copy is read";
        CRawImage read;
        const CJpegLoader::Verdict decoded
            = CJpegLoader::DecodeInMemory(read, reinterpret_cast<const uchar*>(data.constData()), size_t(data.size()));
        EXPECT_NE(decoded, CJpegLoader::Verdict::Decoded);
        EXPECT_EQ(check(data), decoded);
    }
}

// The check decodes the coded blocks without making rows of them: bytes garbled in the middle
// of the coded data are refused as a whole decode refuses them, with restart markers or without.
TEST(JpegLoader, CheckRefusesDataGarbledInTheMiddle)
{
    const QImage picture = ScannedPicture();
    for (const auto& [name, jpeg] : {std::pair{"baseline", EncodeScript(picture, Script::Baseline)},
                                     std::pair{"restarts", EncodeScript(picture, Script::Restarts)}}) {
        SCOPED_TRACE(name);
        const qsizetype scan = jpeg.indexOf(QByteArray("\xFF\xDA", 2));
        ASSERT_GT(scan, 0);
        const qsizetype middle = scan + (jpeg.size() - scan) / 2;
        QByteArray garbled = jpeg;
        for (int i = 0; i < 64; ++i)
            garbled[middle + i] = char((i * 37 + 11) & 0x7F);  // no 0xFF: no marker is made
        const auto* data = reinterpret_cast<const uchar*>(garbled.constData());
        EXPECT_EQ(CJpegLoader::CheckInMemory(data, size_t(garbled.size())), CJpegLoader::Verdict::Damaged);
        CRawImage decoded;
        EXPECT_EQ(CJpegLoader::DecodeInMemory(decoded, data, size_t(garbled.size())), CJpegLoader::Verdict::Damaged);
        EXPECT_EQ(CJpegLoader::CheckInMemory(reinterpret_cast<const uchar*>(jpeg.constData()), size_t(jpeg.size())),
                  CJpegLoader::Verdict::Decoded);
    }
}

// Files another encoder writes, as scanners and cameras do: ImageMagick's JPEGs in every
// chroma sampling, grey, progressive, sizes that end inside a block row, with restart markers.
// The check that decodes the coded blocks alone takes every one as a whole decode does (a CMYK
// file it leaves to another decoder, as the decode does), and refuses each cut short.
TEST(JpegLoader, CheckTakesOtherEncodersFilesAndRefusesThemCut)
{
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    ASSERT_FALSE(convert.isEmpty()) << "ImageMagick's convert is one of the suite's tools";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString png = folder.filePath(QStringLiteral("scan.png"));
    ASSERT_TRUE(ScannedPicture().copy(0, 0, 331, 203).save(png, "PNG"));
    const std::vector<QStringList> writes{
        {QStringLiteral("-sampling-factor"), QStringLiteral("1x1")},
        {QStringLiteral("-sampling-factor"), QStringLiteral("2x1")},
        {QStringLiteral("-sampling-factor"), QStringLiteral("2x2")},
        {QStringLiteral("-sampling-factor"), QStringLiteral("4x1")},
        {QStringLiteral("-sampling-factor"), QStringLiteral("2x2"), QStringLiteral("-define"),
         QStringLiteral("jpeg:restart-interval=1")},
        {QStringLiteral("-colorspace"), QStringLiteral("Gray")},
        {QStringLiteral("-colorspace"), QStringLiteral("CMYK")},
        {QStringLiteral("-interlace"), QStringLiteral("Plane")},
    };
    for (const QStringList& options : writes) {
        SCOPED_TRACE(options.join(QLatin1Char(' ')).toStdString());
        const auto whole = options.contains(QStringLiteral("CMYK")) ? CJpegLoader::Verdict::NotTaken : CJpegLoader::Verdict::Decoded;
        const QString jpegPath = folder.filePath(QStringLiteral("scan.jpg"));
        ASSERT_EQ(QProcess::execute(convert, QStringList{png} + options + QStringList{QStringLiteral("-quality"),
                                                                                        QStringLiteral("85"), jpegPath}),
                  0);
        QFile file(jpegPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray jpeg = file.readAll();
        const auto* data = reinterpret_cast<const uchar*>(jpeg.constData());
        EXPECT_EQ(CJpegLoader::CheckInMemory(data, size_t(jpeg.size())), whole);
        CRawImage decoded;
        EXPECT_EQ(CJpegLoader::DecodeInMemory(decoded, data, size_t(jpeg.size())), whole);
        const QByteArray cut = jpeg.left(jpeg.size() * 2 / 3);
        EXPECT_EQ(CJpegLoader::CheckInMemory(reinterpret_cast<const uchar*>(cut.constData()), size_t(cut.size())),
                  CJpegLoader::Verdict::Damaged);
    }
}

TEST(TiffNamedJpeg, LoadsThroughTheJpegLoaderWithoutAResolution)
{
    const QString folder = testsupport::FreshFolder("tiff-named-jpeg");
    for (const char* name : {"scan.TIF", "scan.tif", "grey.Tif"}) {
        const QString path = folder + "/" + name;
        WriteAll(path, ReadAll(SaveJpeg(QString(name).startsWith("grey") ? GreyPicture() : ColourPicture(), "source.jpg")));
        CRawImage image;
        image.SetResolutionKnown(true);
        ASSERT_EQ(image.Load(path), 0) << name;
        EXPECT_EQ(image.GetBitCount(), 24) << name;
        EXPECT_EQ(image.GetWidth(), kWidth);
        EXPECT_EQ(image.GetXDpi(), 0) << name;
        EXPECT_EQ(image.GetYDpi(), 0) << name;
        EXPECT_FALSE(image.IsResolutionKnown()) << name;
    }

    // A real TIFF file keeps the normal road; other data under the name still fail.
    CRawImage tiff = Pattern(10, 10, 8);
    tiff.SetDpi(200, 200);
    ASSERT_EQ(tiff.Save(folder + "/real.tif", 3), 1);
    CRawImage back;
    ASSERT_EQ(back.Load(folder + "/real.tif"), 0);
    EXPECT_EQ(back.GetBitCount(), 8);
    EXPECT_EQ(back.GetXDpi(), 200);
    WriteAll(folder + "/broken.tif", ReadAll(folder + "/scan.TIF").left(300));
    EXPECT_EQ(back.Load(folder + "/broken.tif"), 1);
    EXPECT_TRUE(back.IsEmpty());
}

}  // namespace

// Loading a JPEG reads its bytes once; what comes out is what Qt's decode and the resolution
// reader made of the same file: bits, pixels, resolution. What the one pass does not take
// (CMYK, damaged data, JPEG data under another name) reads as before.
TEST(JpegLoad, OnePassGivesWhatQtsDecodeGaveAndDamagedDataReadByNoOne)
{
    const QString folder = testsupport::FreshFolder("jpeg-one-pass");
    QImage dense = NoisyPicture();
    dense.setDotsPerMeterX(7874);  // 200 dpi
    dense.setDotsPerMeterY(11811); // 300 dpi
    const QByteArray whole = ReadAll(SaveJpeg(NoisyPicture(), "noisy.jpg"));
    const QByteArray endMarker("\xFF\xD9", 2);
    const QByteArray cmyk = CmykJpeg();
    struct Case {
        const char* name;
        QByteArray data;
        bool damaged = false;  // Qt's decode makes rows up; the file must not load at all
    };
    for (const Case& c : {Case{"colour.jpg", ReadAll(SaveJpeg(ColourPicture(), "c.jpg"))},
                          Case{"grey.jpg", ReadAll(SaveJpeg(GreyPicture(), "g.jpg"))},
                          Case{"dense.jpeg", ReadAll(SaveJpeg(dense, "d.jpg"))},
                          Case{"jpeg-named.png", whole},
                          Case{"cmyk.jpg", cmyk},
                          Case{"no-end-marker.jpg", whole.left(whole.size() - 2)},
                          Case{"truncated.jpg", whole.left(whole.size() / 2), true},
                          Case{"truncated-end-marker.jpg", whole.left(whole.size() / 2) + endMarker, true},
                          Case{"truncated-named.png", whole.left(whole.size() / 2), true},
                          Case{"cmyk-truncated.jpg", cmyk.left(cmyk.size() - 6), true},
                          Case{"cmyk-truncated-end-marker.jpg", cmyk.left(cmyk.size() - 6) + endMarker, true}}) {
        SCOPED_TRACE(c.name);
        const QString path = folder + "/" + c.name;
        WriteAll(path, c.data);
        CRawImage expected;  // Qt's decode of the same file, then the resolution reader
        QImageReader reader(path);
        reader.setAutoTransform(false);
        const QImage decoded = reader.read();
        ASSERT_FALSE(decoded.isNull());
        CRawImage loaded;
        if (c.damaged) {
            EXPECT_EQ(loaded.Load(path), 1);
            EXPECT_TRUE(loaded.IsEmpty());
            continue;
        }
        ASSERT_EQ(CDibRWQt().ReadFromImage(expected, decoded), 1);
        const ImageResolution resolution = CImageResolutionReader::FromFile(path);
        expected.SetDpi(resolution.declared ? resolution.xDpi : 96, resolution.declared ? resolution.yDpi : 96);
        EXPECT_EQ(loaded.Load(path), 0);
        ASSERT_FALSE(loaded.IsEmpty());
        EXPECT_EQ(loaded.GetBitCount(), expected.GetBitCount());
        EXPECT_EQ(loaded.GetXDpi(), expected.GetXDpi());
        EXPECT_EQ(loaded.GetYDpi(), expected.GetYDpi());
        EXPECT_EQ(loaded.ImageView(), expected.ImageView());
    }
}

namespace {

// Whether the tools that write the valid corpus are at hand (libjpeg's own programs, ImageMagick,
// PIL); an empty text when they are, else what is missing.
QString CorpusToolMissing()
{
    for (const char* tool : {"cjpeg", "djpeg", "jpegtran", "img2pdf"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QString::fromLatin1(tool);
    if (!QFile::exists(QStringLiteral("/usr/bin/convert")))
        return QStringLiteral("ImageMagick");
    if (QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import PIL")}) != 0)
        return QStringLiteral("python3-pil");
    return {};
}

// Runs work(0) .. work(count - 1) on as many threads as the machine has cores, each index once.
// gtest's checks may be used inside; a failure thrown out of one is reported, not let out of its
// thread.
void ForEachOnEveryCore(qsizetype count, const std::function<void(qsizetype)>& work)
{
    std::atomic<qsizetype> next{0};
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::jthread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (qsizetype index = next++; index < count; index = next++) {
                try {
                    work(index);
                } catch (const std::exception& failure) {
                    ADD_FAILURE() << "item " << index << ": " << failure.what();
                }
            }
        });
    }
}

}  // namespace

// Files libjpeg's own decoder reads without a word, written every way common encoders write them
// (cjpeg, jpegtran, ImageMagick, PIL, ffmpeg and guetzli; baseline, progressive, arithmetic, restart markers, every
// sampling, grey, CMYK): none is refused, neither on the loader's road (the image reader, which
// hands CMYK on to Qt), nor by the check at an eighth of the size, nor inside a PDF that img2pdf
// makes of them, where the document check judges each page's picture.
TEST(JpegLoader, TakesEveryFileLibjpegDecodesWithoutAWord)
{
    const QString missing = CorpusToolMissing();
    if (!missing.isEmpty())
        GTEST_SKIP() << "the valid JPEG corpus needs " << missing.toStdString();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcess make;
    make.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    make.start(testpaths::SourceDir() + QStringLiteral("/tests/support/make-valid-jpegs"), {folder.path()});
    // Four hundred files from four encoders take minutes on a busy machine: the bound is for a
    // writer that stops writing, not for the whole corpus.
    const QDir written(folder.path(), QStringLiteral("*.jpg"));
    qsizetype lastCount = 0;
    QElapsedTimer sinceLastFile;
    sinceLastFile.start();
    while (!make.waitForFinished(1000)) {
        ASSERT_EQ(make.state(), QProcess::Running);
        const qsizetype count = written.entryList(QDir::Files).size();
        if (count != lastCount) {
            lastCount = count;
            sinceLastFile.restart();
        }
        ASSERT_LT(sinceLastFile.elapsed(), testsupport::kPatientMs) << "the corpus writer wrote nothing more for minutes";
    }
    ASSERT_EQ(make.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(make.exitCode(), 0);
    const QStringList names = QDir(folder.path()).entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    ASSERT_GT(names.size(), 300);
    const auto progressive = std::count_if(names.begin(), names.end(), [](const QString& name) {
        return name.contains(QLatin1String("prog")) || name.contains(QLatin1String("Plane")) || name.contains(QLatin1String("-p1-"));
    });
    EXPECT_GT(progressive, 50);
    // The files are judged on every core at once: on a machine busy with other work the corpus is
    // then done in a share of the time one thread would take.
    ForEachOnEveryCore(names.size(), [&](qsizetype index) {
        const QString& name = names[index];
        SCOPED_TRACE(name.toStdString());
        const QString path = folder.filePath(name);
        const QByteArray jpeg = ReadAll(path);
        const auto* data = reinterpret_cast<const uchar*>(jpeg.constData());
        EXPECT_NE(CJpegLoader::CheckInMemory(data, size_t(jpeg.size())), CJpegLoader::Verdict::Damaged);
        CRawImage read;
        EXPECT_EQ(read.Load(path), 0);
        EXPECT_FALSE(read.IsEmpty());
    });
    // A PDF of ten pages at a time, a document of photos as one is sent (a document's check has a
    // budget of its own): a refused page names its batch.
    const qsizetype kPagesABatch = 10;
    ForEachOnEveryCore((names.size() + kPagesABatch - 1) / kPagesABatch, [&](qsizetype index) {
        const qsizetype first = index * kPagesABatch;
        QStringList batch;
        for (qsizetype i = first; i < std::min(names.size(), first + kPagesABatch); ++i)
            batch << folder.filePath(names[i]);
        SCOPED_TRACE(batch.join(u' ').toStdString());
        const QString pdf = folder.filePath(QStringLiteral("batch-%1.pdf").arg(first));
        QProcess join;
        join.start(QStringLiteral("img2pdf"), batch + QStringList{QStringLiteral("-o"), pdf});
        ASSERT_TRUE(join.waitForFinished(-1));
        ASSERT_EQ(join.exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(join.exitCode(), 0);
        EXPECT_TRUE(DocumentFileCheck::Opens(pdf));
    });
}
