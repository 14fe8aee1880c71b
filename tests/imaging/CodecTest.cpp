/*
 * Checks that pictures survive being written and read in the supported formats, and that
 * resolutions, palettes and damaged data are handled as agreed. Most tests save a generated image
 * into a fresh folder, load it again and compare pixels, depth or resolution. Others build headers
 * or JPEG 2000 streams by hand and pass the bytes straight to CImageResolutionReader or CJ2kCodec,
 * which reaches inputs that a save would not produce. Success is 1 for Save, WriteImage and
 * ReadScaled but 0 for Load, so the expected numbers have to be read per method.
 */
#include "ImagingTestImages.h"

#include "imaging/CDibRWOri.h"
#include "imaging/CDibRWQt.h"
#include "imaging/CImageResolutionReader.h"
#include "imaging/CJ2kCodec.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>

#include <openjpeg.h>

#include <gtest/gtest.h>

using namespace imagingtest;

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so KindOf answers
// "none" for both.
QByteArray Head(const QString& path, int bytes = 8)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(bytes) : QByteArray();
}

// Judges by the leading bytes and ignores the name, which lets the tests catch a file whose
// content does not match its extension.
QString KindOf(const QString& path)
{
    const QByteArray head = Head(path);
    if (head.startsWith("\xFF\xD8"))
        return "jpeg";
    if (head.startsWith("II*") || head.startsWith("MM\0*"))
        return "tiff";
    if (head.startsWith("BM"))
        return "bmp";
    if (head.startsWith("GIF8"))
        return "gif";
    if (head.startsWith("\x89PNG"))
        return "png";
    return head.isEmpty() ? "none" : "other";
}

// A raw codestream with the given components, each of the given precision, all samples at value.
QByteArray J2kCodestream(int components, int precision, int value, int width = 16, int height = 16, int tile = 0)
{
    std::vector<opj_image_cmptparm_t> parameters(static_cast<size_t>(components));
    for (auto& p : parameters) {
        std::memset(&p, 0, sizeof p);
        // Steps of 1 mean no subsampling: each component has the full width * height samples,
        // which the fill loop below relies on for its bounds.
        p.dx = p.dy = 1;
        p.w = OPJ_UINT32(width);
        p.h = OPJ_UINT32(height);
        p.prec = OPJ_UINT32(precision);
    }
    opj_image_t* image = opj_image_create(OPJ_UINT32(components), parameters.data(), components >= 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY);
    // opj_image_create sets up the components but not the extent of the picture, so the right and
    // bottom edges are set here; left at zero, the picture would have no area to encode.
    image->x1 = OPJ_UINT32(width);
    image->y1 = OPJ_UINT32(height);
    for (int c = 0; c < components; ++c)
        for (int i = 0; i < width * height; ++i)
            image->comps[c].data[i] = value;
    opj_cparameters_t cp;
    opj_set_default_encoder_parameters(&cp);
    cp.tcp_numlayers = 1;
    // A rate of 0 asks OpenJPEG for lossless coding with the default settings. The decoded samples
    // then equal value, so tests can compare exactly, such as the 200 in the tiled picture.
    cp.tcp_rates[0] = 0;
    cp.cp_disto_alloc = 1;
    cp.numresolution = 3;
    if (tile > 0) {
        cp.tile_size_on = OPJ_TRUE;
        cp.cp_tdx = tile;
        cp.cp_tdy = tile;
        // Each resolution beyond the first halves the tile, so tiles of 8 x 8 are given fewer than
        // the whole 16 x 16 picture.
        cp.numresolution = 2;
    }
    opj_codec_t* codec = opj_create_compress(OPJ_CODEC_J2K);
    opj_setup_encoder(codec, &cp, image);
    const QString path = testsupport::FreshFolder("j2k-raw") + "/raw.j2k";
    opj_stream_t* stream = opj_stream_create_default_file_stream(path.toLocal8Bit().constData(), OPJ_FALSE);
    // The three calls must run in this order, and the first failure skips the rest. The cleanup
    // below runs either way.
    const bool ok = opj_start_compress(codec, image, stream) && opj_encode(codec, stream) && opj_end_compress(codec, stream);
    // Destroying the stream closes the file. This has to come before the file is read back, or its
    // last bytes might still be missing.
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    // An empty array means that encoding failed; it lets a test tell a broken fixture from a
    // refusal by the decoder.
    if (!ok)
        return {};
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

}  // namespace

TEST(ImageWriters, FormatFollowsTheExtensionInAnyCase)
{
    const QString folder = testsupport::FreshFolder("writers");
    const CRawImage colour = Pattern(20, 10, 24);
    struct Case { const char* name; quint32 option; const char* kind; };
    const Case cases[] = {
        {"a.JPG", 3, "jpeg"}, {"b.jpeg", 3, "jpeg"}, {"c.Tif", 3, "tiff"}, {"d.tiff", 0x01000002, "tiff"},
        {"e.BMP", 3, "bmp"}, {"f.gif", 3, "gif"}, {"g.png", 3, "png"},
        // The JPEG quality never turns another format's file into JPEG data.
        {"h.bmp", 0x0200003C, "bmp"}, {"i.png", 0x0200003C, "png"},
    };
    for (const Case& c : cases) {
        const QString path = folder + "/" + c.name;
        EXPECT_EQ(CRawImage(colour).Save(path, c.option), 1) << c.name;
        EXPECT_EQ(KindOf(path), c.kind) << c.name;
        CRawImage back;
        EXPECT_EQ(back.Load(path), 0) << c.name;
        EXPECT_EQ(back.GetWidth(), 20);
    }
    CRawImage image = colour;
    // A save that cannot be done is reported as 0 in three cases: an extension with no writer, a
    // folder that does not exist and an image without pixels. The first must not leave a file
    // behind either.
    EXPECT_EQ(image.Save(folder + "/unknown.xyz", 3), 0);
    EXPECT_FALSE(QFile::exists(folder + "/unknown.xyz"));
    EXPECT_EQ(image.Save(folder + "/no-folder/x.jpg", 3), 0);
    EXPECT_EQ(CRawImage().Save(folder + "/empty.png", 3), 0);
}

TEST(ImageWriters, JpegQualityComesFromTheOptionWord)
{
    const QString folder = testsupport::FreshFolder("quality");
    CRawImage image = Pattern(200, 200, 24);
    // The low byte of the option carries the quality: 0x3C is 60 and 0x5F is 95. The same picture
    // gives a larger file at a higher quality, so the sizes show whether the value reached the
    // encoder, and a plain 3 must land between the two.
    ASSERT_EQ(image.Save(folder + "/q60.jpg", 0x0200003C), 1);
    ASSERT_EQ(image.Save(folder + "/q95.jpg", 0x0200005F), 1);
    ASSERT_EQ(image.Save(folder + "/default.jpg", 3), 1);
    const qint64 q60 = QFile(folder + "/q60.jpg").size(), q95 = QFile(folder + "/q95.jpg").size();
    const qint64 q75 = QFile(folder + "/default.jpg").size();
    EXPECT_LT(q60, q75);
    EXPECT_LT(q75, q95);
}

TEST(ImageReaders, LosslessRoundTripsKeepEveryPixel)
{
    const QString folder = testsupport::FreshFolder("roundtrip");
    for (int depth : {1, 8, 24})
        for (const char* extension : {"png", "bmp", "tif", "gif"}) {
            if (QByteArray(extension) == "gif")
                continue;   // Qt's GIF reader gives colour; GIF colours are checked elsewhere
            // At 13 pixels wide, rows are padded at each depth: 2 of 4 bytes, 13 of 16 and 39 of
            // 40. A reader or writer that took the padding for pixels would shift the rows.
            const CRawImage original = Pattern(13, 7, depth);
            const QString path = folder + QString("/d%1.%2").arg(depth).arg(extension);
            ASSERT_EQ(CRawImage(original).Save(path, 3), 1) << path.toStdString();
            CRawImage back;
            ASSERT_EQ(back.Load(path), 0) << path.toStdString();
            // The depth has to return unchanged as well, so a 1-bit file must not come back
            // widened to 8 or 24 bits.
            EXPECT_EQ(back.GetBitCount(), depth) << path.toStdString();
            EXPECT_TRUE(SamePixels(original, back)) << path.toStdString();
        }
}

TEST(ImageWriters, ALinkAtTheFinalNameIsReplacedNeverFollowed)
{
    const QString folder = testsupport::FreshFolder("links");
    const QString outside = testsupport::FreshFolder("links-outside");
    for (const char* extension : {"gif", "j2k", "png", "jpg"}) {
        const QString victim = outside + QString("/victim.%1").arg(extension);
        const QString path = folder + QString("/saved.%1").arg(extension);
        // The link's target does not exist yet. A writer that followed the link would create it in
        // the other folder, which the check on victim would reveal.
        ASSERT_TRUE(QFile::link(victim, path));  // a link that leads nowhere yet
        ASSERT_EQ(Pattern(13, 7, 24).Save(path, 3), 1) << extension;
        EXPECT_FALSE(QFileInfo(path).isSymLink()) << extension;
        EXPECT_FALSE(QFileInfo::exists(victim)) << extension;
        CRawImage back;
        EXPECT_EQ(back.Load(path), 0) << extension;
    }
}

TEST(ImageReaders, BiLevelFilesAreReadByTheirPalette)
{
    const QString folder = testsupport::FreshFolder("palette");
    QImage whiteIsOne(16, 2, QImage::Format_Mono);
    // Here index 1 is white, the reverse of CRawImage, where a set bit is black. The reader must
    // go by the colour table and invert the bits; copying them as they are would turn the picture
    // into its negative.
    whiteIsOne.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    whiteIsOne.fill(1);
    whiteIsOne.setPixel(3, 1, 0);   // one black pixel
    for (const char* format : {"png", "bmp", "tif"}) {
        const QString path = folder + "/white-is-one." + format;
        ASSERT_TRUE(whiteIsOne.save(path, format));
        CRawImage image;
        ASSERT_EQ(image.Load(path), 0);
        ASSERT_EQ(image.GetBitCount(), 1) << format;
        // The one pixel written as index 0 is black, so it is the set bit, while its white
        // neighbour is clear.
        EXPECT_TRUE(GetBit(image, 3, 1)) << format;
        EXPECT_FALSE(GetBit(image, 4, 1)) << format;
        EXPECT_FALSE(GetBit(image, 0, 0)) << format;
    }
}

TEST(ImageReaders, PalettesAndAlpha)
{
    const QString folder = testsupport::FreshFolder("indexed");
    QImage colourIndexed(4, 1, QImage::Format_Indexed8);
    colourIndexed.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    colourIndexed.fill(0);
    colourIndexed.setPixel(1, 0, 1);
    ASSERT_TRUE(colourIndexed.save(folder + "/colour.png"));
    CRawImage colour;
    ASSERT_EQ(colour.Load(folder + "/colour.png"), 0);
    // A palette with real colours widens the picture to 24 bits, whereas the palette of greys
    // below gives 8 bits.
    EXPECT_EQ(colour.GetBitCount(), 24);
    EXPECT_EQ(Pixel24(colour, 1, 0), QColor(0, 0, 255));

    QImage greyIndexed(4, 1, QImage::Format_Indexed8);
    greyIndexed.setColorTable({qRgb(200, 200, 200), qRgb(17, 17, 17)});
    greyIndexed.fill(0);
    greyIndexed.setPixel(2, 0, 1);
    ASSERT_TRUE(greyIndexed.save(folder + "/grey.png"));
    CRawImage grey;
    ASSERT_EQ(grey.Load(folder + "/grey.png"), 0);
    EXPECT_EQ(grey.GetBitCount(), 8);
    // The stored byte is the palette's grey, not the index: pixel 2 has index 1 and reads as 17,
    // and index 0 reads as 200.
    EXPECT_EQ(grey.GetRow(0)[2], 17);
    EXPECT_EQ(grey.GetRow(0)[0], 200);

    QImage argb(3, 1, QImage::Format_ARGB32);
    argb.fill(QColor(10, 20, 30, 40));
    ASSERT_TRUE(argb.save(folder + "/alpha.png"));
    CRawImage flat;
    ASSERT_EQ(flat.Load(folder + "/alpha.png"), 0);
    EXPECT_EQ(flat.GetBitCount(), 24);
    // The alpha of 40 is dropped and the colour kept as it is. Blending onto white would have made
    // the red about 217 instead of 10.
    EXPECT_EQ(Pixel24(flat, 0, 0), QColor(10, 20, 30));

    // A colour GIF reads as colour, close to what was written.
    CRawImage colourful;
    colourful.Create(3, 1, 24, 300);
    SetPixel24(colourful, 0, 0, 255, 0, 0);
    SetPixel24(colourful, 1, 0, 0, 204, 0);
    SetPixel24(colourful, 2, 0, 100, 100, 100);
    ASSERT_EQ(colourful.Save(folder + "/colour.gif", 3), 1);
    CRawImage gif;
    ASSERT_EQ(gif.Load(folder + "/colour.gif"), 0);
    EXPECT_EQ(gif.GetBitCount(), 24);
    EXPECT_EQ(Pixel24(gif, 0, 0), QColor(255, 0, 0));
    EXPECT_EQ(Pixel24(gif, 1, 0), QColor(0, 204, 0));
    EXPECT_NEAR(Pixel24(gif, 2, 0).red(), 100, 4);
}

TEST(ImageReaders, ResolutionComesFromTheFileElse96)
{
    const QString folder = testsupport::FreshFolder("dpi");
    CRawImage image = Pattern(10, 10, 24);
    // Different values per axis reveal a swap. PNG and BMP store whole dots per metre: 300 dpi
    // becomes 11811, which converts back to 299.9994, so the reader has to round rather than cut.
    image.SetDpi(300, 150);
    for (const char* extension : {"jpg", "png", "bmp", "tif"}) {
        const QString path = folder + "/r." + extension;
        ASSERT_EQ(image.Save(path, 3), 1);
        CRawImage back;
        ASSERT_EQ(back.Load(path), 0);
        EXPECT_EQ(back.GetXDpi(), 300) << extension;
        EXPECT_EQ(back.GetYDpi(), 150) << extension;
        EXPECT_TRUE(back.IsResolutionKnown());
        DibImageInfo info;
        // GetImageInfo must agree with what Load found for the same file.
        EXPECT_EQ(CDibRWOri().GetImageInfo(path, info), 1);
        EXPECT_EQ(info.xDpi, 300) << extension;
        EXPECT_EQ(info.bitsPerPixel, 24) << extension;
    }
    ASSERT_EQ(image.Save(folder + "/r.gif", 3), 1);
    CRawImage gif;
    ASSERT_EQ(gif.Load(folder + "/r.gif"), 0);
    // A GIF saved here brings no resolution back. The 96 is a fallback, and IsResolutionKnown is
    // what tells it from a declared 96.
    EXPECT_EQ(gif.GetXDpi(), 96);
    EXPECT_EQ(gif.GetYDpi(), 96);
    EXPECT_FALSE(gif.IsResolutionKnown());
}

TEST(ImageResolutionReader, HeadersOfEveryKind)
{
    // JFIF in dots per centimetre, EXIF in inches, a BMP with none, truncated data.
    const QByteArray jfifCm("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x02\x02\x00\x76\x00\x3B\x00\x00\xFF\xDA", 22);
    const ImageResolution cm = CImageResolutionReader::FromBytes(reinterpret_cast<const uchar*>(jfifCm.constData()), jfifCm.size());
    EXPECT_TRUE(cm.declared);
    // The unit byte 2 means dots per centimetre: 0x76 is 118, and 118 * 2.54 = 299.7 gives 300;
    // 0x3B is 59, and 59 * 2.54 = 149.9 gives 150.
    EXPECT_EQ(cm.xDpi, 300);
    EXPECT_EQ(cm.yDpi, 150);

    QByteArray exif("\xFF\xD8\xFF\xE1\x00\x00" "Exif\x00\x00", 12);
    // A little-endian TIFF block with two directory entries, XResolution and YResolution. Their
    // values lie at offsets 0x26 and 0x2E, counted from the start of this block: 200 / 1 and 72 /
    // 1. There is no unit entry, so inches are assumed.
    const QByteArray tiff("II*\x00\x08\x00\x00\x00\x02\x00"
                          "\x1A\x01\x05\x00\x01\x00\x00\x00\x26\x00\x00\x00"
                          "\x1B\x01\x05\x00\x01\x00\x00\x00\x2E\x00\x00\x00"
                          "\x00\x00\x00\x00"
                          "\xC8\x00\x00\x00\x01\x00\x00\x00"
                          "\x48\x00\x00\x00\x01\x00\x00\x00", 54);
    exif += tiff;
    // The segment length is big-endian and counts its own 2 bytes, the 6 bytes of the Exif mark
    // and the 54 bytes of TIFF data: 62 in all.
    exif[4] = char((tiff.size() + 8) >> 8);
    exif[5] = char((tiff.size() + 8) & 0xFF);
    const ImageResolution fromExif = CImageResolutionReader::FromBytes(reinterpret_cast<const uchar*>(exif.constData()), exif.size());
    EXPECT_TRUE(fromExif.declared);
    EXPECT_EQ(fromExif.xDpi, 200);
    EXPECT_EQ(fromExif.yDpi, 72);

    QByteArray bmp(54, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    // The info header gives its size as 40 while its resolution fields stay zero, which must read
    // as no resolution rather than 0 dpi.
    bmp[14] = 40;
    EXPECT_FALSE(CImageResolutionReader::FromBytes(reinterpret_cast<const uchar*>(bmp.constData()), bmp.size()).declared);
    // Offers each shorter length, from 0 up to one byte less than the whole. The results are not
    // compared; the point is that a header cut anywhere still returns.
    for (int cut = 0; cut < exif.size(); ++cut)
        CImageResolutionReader::FromBytes(reinterpret_cast<const uchar*>(exif.constData()), cut);
}

TEST(ImageResolutionReader, TiffUnitIsReadUnsignedAndUnknownUnitsDeclareNone)
{
    // The file declares 200 x 200 per unit with a ResolutionUnit of 0xFFFFFFFF (a LONG);
    // the cases rewrite the unit entry's type and value (offsets 36 and 42).
    const QString path = testpaths::DataDir() + QStringLiteral("/resolution-unit-ffffffff.tif");
    EXPECT_FALSE(CImageResolutionReader::FromFile(path).declared);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray original = file.readAll();
    // The cases patch fixed offsets, so the file must be exactly the one those offsets were taken
    // from.
    ASSERT_EQ(original.size(), 66);

    struct Case {
        quint16 type;
        quint32 unit;
        int dpi;   // 0: no resolution declared
    };
    // Unit 2 is the inch and gives 200; unit 3 is the centimetre and gives 200 * 2.54 = 508. The
    // other units declare nothing. 0xFFFFFFFF and 0x80000000 would turn negative in a signed
    // 32-bit number, which is why they are tried.
    const Case cases[] = {
        {4, 0xFFFFFFFFu, 0}, {3, 0xFFFFu, 0}, {4, 0x80000000u, 0}, {3, 0, 0}, {3, 1, 0}, {4, 4, 0},
        {3, 2, 200}, {4, 2, 200}, {3, 3, 508}, {4, 3, 508},
    };
    for (const Case& c : cases) {
        QByteArray tiff = original;
        tiff[36] = char(c.type);
        // All four value bytes are written in little-endian order. A SHORT uses the first two, and
        // the rest become 0 because its units here fit in 16 bits.
        for (int i = 0; i < 4; ++i)
            tiff[42 + i] = char((c.unit >> (8 * i)) & 0xFF);
        const ImageResolution resolution =
            CImageResolutionReader::FromBytes(reinterpret_cast<const uchar*>(tiff.constData()), tiff.size());
        EXPECT_EQ(resolution.declared, c.dpi != 0) << c.type << " " << c.unit;
        EXPECT_EQ(resolution.xDpi, c.dpi) << c.type << " " << c.unit;
        EXPECT_EQ(resolution.yDpi, c.dpi) << c.type << " " << c.unit;
    }
}

TEST(Jpeg2000, RoundTripOfGreyAndColour)
{
    const QString folder = testsupport::FreshFolder("j2k");
    for (int depth : {8, 24}) {
        const CRawImage original = Gradient(64, 40, depth);
        const QString path = folder + QString("/g%1.J2K").arg(depth);
        ASSERT_EQ(CRawImage(original).Save(path, 3), 1);
        CRawImage back;
        ASSERT_EQ(back.Load(path), 0);
        ASSERT_EQ(back.GetBitCount(), depth);
        EXPECT_EQ(back.GetWidth(), 64);
        EXPECT_EQ(back.GetHeight(), 40);
        EXPECT_EQ(back.GetXDpi(), 300);
        // This round trip is not held to be exact, so the largest difference of a single byte is
        // bounded instead. The loop covers 64 bytes per row for grey and 192 for colour.
        int worst = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 64 * depth / 8; ++x)
                worst = std::max(worst, std::abs(int(back.GetRow(y)[x]) - int(original.GetRow(y)[x])));
        EXPECT_LE(worst, 3) << depth;
    }
    // Small pictures get fewer wavelet levels rather than failing.
    ASSERT_EQ(Pattern(3, 2, 24).Save(folder + "/tiny.j2k", 3), 1);
    CRawImage tiny;
    EXPECT_EQ(tiny.Load(folder + "/tiny.j2k"), 0);
    EXPECT_EQ(tiny.GetWidth(), 3);
}

TEST(Jpeg2000, FailuresAreResultsWithTheirTexts)
{
    const QString folder = testsupport::FreshFolder("j2k-bad");
    CRawImage image;
    const QByteArray fourComponents = J2kCodestream(4, 8, 9);
    ASSERT_FALSE(fourComponents.isEmpty());
    // The stream itself is valid, but four components are refused with an error of their own,
    // distinct from the one for data that cannot be decoded.
    EXPECT_EQ(CJ2kCodec::Decode(image, fourComponents).error, CJ2kCodec::kWrongFrame);
    QFile four(folder + "/four.j2k");
    ASSERT_TRUE(four.open(QIODevice::WriteOnly));
    four.write(fourComponents);
    four.close();
    // Through a file the same bytes give just the general result 1, so the reason is available
    // from Decode alone.
    EXPECT_EQ(image.Load(folder + "/four.j2k"), 1);
    EXPECT_TRUE(image.IsEmpty());

    EXPECT_EQ(CJ2kCodec::Decode(image, QByteArray("not a codestream")).error, CJ2kCodec::kDecodeFailed);
    // For a truncated stream the test asks for failure but leaves open which error is given.
    EXPECT_EQ(CJ2kCodec::Decode(image, fourComponents.left(fourComponents.size() / 3)).ok, false);

    // A bi-level picture has no JPEG 2000 form.
    EXPECT_EQ(Pattern(8, 8, 1).Save(folder + "/mono.j2k", 3), 0);
    EXPECT_FALSE(QFile::exists(folder + "/mono.j2k"));
}

TEST(Jpeg2000, TiledPicturesAreReadAndAFloodOfDeclaredTilesIsRefusedUnread)
{
    CRawImage image;
    // OpenJPEG's own writer, 64 tiles of 8 x 8.
    const QByteArray tiled = J2kCodestream(1, 8, 200, 64, 64, 8);
    ASSERT_FALSE(tiled.isEmpty());
    ASSERT_TRUE(CJ2kCodec::Decode(image, tiled).ok);
    EXPECT_EQ(image.GetWidth(), 64);
    // The last pixel belongs to the last of the tiles, so its value shows that decoding went
    // through to the end and put that tile in its place.
    EXPECT_EQ(image.GetRow(63)[63], 200);

    // The same codestream whose SIZ now declares a picture 1,024 tiles wide (8,192 tiles): refused, not set up.
    QByteArray flood = tiled;
    // The start marker FF4F must be followed directly by SIZ, FF51. The width then begins at
    // offset 8, after two markers, the segment length and the capabilities, 2 bytes each.
    ASSERT_EQ(flood.mid(0, 4), QByteArray("\xFF\x4F\xFF\x51", 4));
    const quint32 width = 8u * 1024u;
    // The width is written big-endian. 8,192 columns in tiles of 8 are 1,024 across, times the 8
    // rows of tiles that were there before.
    for (int i = 0; i < 4; ++i) flood[8 + i] = char((width >> (24 - 8 * i)) & 0xFF);
    const CJ2kCodec::Result result = CJ2kCodec::Decode(image, flood);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, CJ2kCodec::kDecodeFailed);
    // The image still held the 64 x 64 picture from the decode above, so a refusal must also clear
    // it.
    EXPECT_TRUE(image.IsEmpty());
}

TEST(Jpeg2000, WideSamplesAreScaledNotCut)
{
    CRawImage image;
    ASSERT_TRUE(CJ2kCodec::Decode(image, J2kCodestream(1, 12, 4095)).ok);
    EXPECT_EQ(image.GetRow(5)[5], 255);
    ASSERT_TRUE(CJ2kCodec::Decode(image, J2kCodestream(3, 16, 0x8000)).ok);
    EXPECT_EQ(image.GetBitCount(), 24);
    // 0x8000 is about half of the 16-bit range and becomes 128. Keeping the low byte would give 0
    // and clamping would give 255.
    EXPECT_EQ(image.GetRow(1)[1], 128);
}

TEST(ImageReaders, ScaledReadKeepsProportionsAndFrameCount)
{
    const QString folder = testsupport::FreshFolder("scaled");
    ASSERT_EQ(Pattern(400, 200, 24).Save(folder + "/wide.png", 3), 1);
    CRawImage image;
    image.SetDpi(1, 1);
    CDibRWQt reader;
    ASSERT_EQ(reader.ReadScaled(image, folder + "/wide.png", 100, 100), 1);
    // The picture is fitted into the 100 x 100 box by the smaller of the factors 100 / 400 and 100
    // / 200, so 400 x 200 becomes 100 x 50.
    EXPECT_EQ(image.GetWidth(), 100);
    EXPECT_EQ(image.GetHeight(), 50);
    EXPECT_EQ(image.GetXDpi(), 1) << "a scaled read leaves the resolutions alone";
    EXPECT_EQ(reader.ReadScaled(image, folder + "/none.png", 100, 100), 0);
    EXPECT_EQ(reader.GetFrameCount(folder + "/wide.png"), 1);
    EXPECT_EQ(reader.TryOpen(folder + "/wide.png"), 1);
    EXPECT_EQ(reader.TryOpen(folder + "/none.png"), 0);
}

// The JPEG rows go to the encoder in the picture's own byte order: a swapped channel or a
// different encoder setting would show as pixels that differ from Qt's own writer.
TEST(ImageWriters, JpegFromQtPicturesDecodesAsQtsOwnWriter)
{
    const QString folder = testsupport::FreshFolder("jpeg-rows");
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGB888, QImage::Format_BGR888}) {
        QImage picture(64, 48, format);
        // The left half is red and the right half blue, so exchanged channels show at once. At
        // (56, 8) the blue is 220 - 3 * 8 = 196, well above the bound of 150 used below.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                picture.setPixelColor(x, y, x < 32 ? QColor(230, 20, 10) : QColor(10, 40, 220 - 3 * y));
        const QString ours = folder + QString("/ours%1.jpg").arg(int(format));
        const QString qts = folder + QString("/qt%1.jpg").arg(int(format));
        ASSERT_EQ(CDibRWQt().WriteImage(picture, ours, 0x0200003C, 300, 300), 1);
        QImage reference = picture.convertToFormat(QImage::Format_RGB888);
        // 300 dpi divided by 0.0254 is 11811 dots per metre. The quality of 60 below likewise
        // matches the 0x3C passed to WriteImage, since the pixels are compared for equality.
        reference.setDotsPerMeterX(11811);
        reference.setDotsPerMeterY(11811);
        QImageWriter writer(qts, "jpeg");
        writer.setQuality(60);
        ASSERT_TRUE(writer.write(reference));
        const QImage back(ours), expected(qts);
        ASSERT_FALSE(back.isNull());
        EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32)) << int(format);
        EXPECT_GT(back.pixelColor(8, 8).red(), 200) << int(format);
        EXPECT_GT(back.pixelColor(56, 8).blue(), 150) << int(format);
        EXPECT_EQ(back.dotsPerMeterX(), 11811) << int(format);
    }
}

// A picture handed over in bands makes the very file the whole picture makes; a band that cannot
// be had leaves no file, and only JPEG files take bands.
TEST(ImageWriters, JpegWrittenInBandsIsTheWholePicturesFile)
{
    const QString folder = testsupport::FreshFolder("jpeg-bands");
    // The height of 50 is three bands of 16 and a rest of 2, so the last band is a short one.
    QImage picture(61, 50, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb((x * 37 + y) % 256, (y * 11) % 256, (x * y) % 256));
    ASSERT_EQ(CDibRWQt().WriteImage(picture, folder + "/whole.jpg", 0x0200003C, 300, 300), 1);
    QList<int> asked;
    const auto bands = [&](int top, int rows) {
        asked << top << rows;
        return picture.copy(0, top, picture.width(), rows);
    };
    ASSERT_EQ(CDibRWQt().WriteImageInBands(picture.size(), 16, bands, folder + "/bands.jpg", 0x0200003C, 300, 300), 1);
    // Pairs of top and row count: (0, 16), (16, 16), (32, 16), (48, 2). The bands are asked for
    // once each, from the top down.
    EXPECT_EQ(asked, QList<int>({0, 16, 16, 16, 32, 16, 48, 2}));
    // The limit of 1 MiB is far above the 9,150 bytes of raw pixels, so both files are compared in
    // full.
    EXPECT_EQ(Head(folder + "/bands.jpg", 1 << 20), Head(folder + "/whole.jpg", 1 << 20));

    // The first two bands are delivered and the one at row 32 is null. The failure comes after
    // rows were already accepted, and still no file may remain under the name.
    const auto failing = [&](int top, int rows) { return top < 32 ? picture.copy(0, top, picture.width(), rows) : QImage(); };
    EXPECT_EQ(CDibRWQt().WriteImageInBands(picture.size(), 16, failing, folder + "/failed.jpg", 0x0200003C, 300, 300), 0);
    EXPECT_EQ(KindOf(folder + "/failed.jpg"), "none");
    // These bands are 40 pixels wide where 61 were announced, which is refused in the same way as
    // a missing band.
    const auto narrow = [&](int top, int rows) { return picture.copy(0, top, 40, rows); };
    EXPECT_EQ(CDibRWQt().WriteImageInBands(picture.size(), 16, narrow, folder + "/narrow.jpg", 0x0200003C, 300, 300), 0);
    EXPECT_EQ(KindOf(folder + "/narrow.jpg"), "none");

    EXPECT_TRUE(CDibRWQt::WritesInBands("page.JPG"));
    EXPECT_FALSE(CDibRWQt::WritesInBands("page.png"));
    // The bands themselves are good here, so the 0 comes from the PNG name alone.
    EXPECT_EQ(CDibRWQt().WriteImageInBands(picture.size(), 16, bands, folder + "/bands.png", 0, 300, 300), 0);
}
