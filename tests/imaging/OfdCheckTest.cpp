// The check an OFD package passes before it is uploaded as it is: its members judged by what
// they are in the package.

#include "imaging/CDibRWQt.h"
#include "imaging/CGifWriter.h"
#include "imaging/CRawImage.h"
#include "imaging/DocumentFileCheck.h"
#include "support/NoisyPicture.h"
#include "support/HandMadeXlsx.h"
#include "support/ScannedPagePdf.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QtEndian>

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

quint32 Crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= uchar(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The bytes as a gzip file: a header, the deflate data, their CRC and size.
QByteArray Gzipped(const QByteArray& bytes)
{
    const QByteArray zlib = qCompress(bytes).mid(4);  // Qt's length prefix, then a zlib stream
    QByteArray trailer(8, '\0');
    qToLittleEndian(Crc32(bytes), trailer.data());
    qToLittleEndian(quint32(bytes.size()), trailer.data() + 4);
    return QByteArray("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x03", 10) + zlib.mid(2, zlib.size() - 6) + trailer;
}

QByteArray Png(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

// A sound PNG of width x height grey pixels, one bit each, made chunk by chunk: far larger than any
// picture the viewer decodes, yet small.
QByteArray HugePng(quint32 width, quint32 height)
{
    const auto chunk = [](const QByteArray& type, const QByteArray& data) {
        QByteArray length(4, '\0'), crc(4, '\0');
        qToBigEndian(quint32(data.size()), length.data());
        qToBigEndian(Crc32(type + data), crc.data());
        return length + type + data + crc;
    };
    QByteArray header(13, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = 1;  // one bit a pixel, grey, deflated, no interlace
    const QByteArray rows(qsizetype(height) * (1 + (width + 7) / 8), '\0');
    const QByteArray zlib = qCompress(rows, 9).mid(4);  // Qt's length prefix, then a zlib stream
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", zlib) + chunk("IEND", {});
}

const QByteArray kNamespace = "xmlns:ofd=\"http://www.ofdspec.org/2016\"";

// An invoice's OFD package as issuers write it: the main document, a page, the document's
// resources declaring its seal picture (a file without an ending) and a font, a signature with
// its signed value and seal, and attachments; the members given replace or add to these.
QString OfdPackage(const QString& path, const QList<QPair<QString, QByteArray>>& changed = {})
{
    QList<QPair<QString, QByteArray>> members = {
        {"OFD.xml", "<ofd:OFD " + kNamespace + "><ofd:DocBody><ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot>"
                    "<ofd:Signatures>Doc_0/Signs/Signatures.xml</ofd:Signatures></ofd:DocBody></ofd:OFD>"},
        {"Doc_0/Document.xml", "<ofd:Document " + kNamespace + "><ofd:CommonData><ofd:DocumentRes>DocumentRes.xml</ofd:DocumentRes>"
                               "</ofd:CommonData><ofd:Pages><ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/></ofd:Pages>"
                               "<ofd:Attachments>Attachs/Attachments.xml</ofd:Attachments></ofd:Document>"},
        {"Doc_0/Pages/Page_0/Content.xml", "<ofd:Page " + kNamespace + "><ofd:Content><ofd:Layer ID=\"2\"><ofd:ImageObject ID=\"3\" "
                                           "ResourceID=\"5\" Boundary=\"0 0 40 40\" CTM=\"40 0 0 40 0 0\"/></ofd:Layer></ofd:Content></ofd:Page>"},
        {"Doc_0/DocumentRes.xml", "<ofd:Res " + kNamespace + " BaseLoc=\"Res\"><ofd:MultiMedias><ofd:MultiMedia ID=\"5\" Type=\"Image\" "
                                  "Format=\"PNG\"><ofd:MediaFile>image_5</ofd:MediaFile></ofd:MultiMedia></ofd:MultiMedias>"
                                  "<ofd:Fonts><ofd:Font ID=\"6\" FontName=\"Song\"><ofd:FontFile>font_6.ttf</ofd:FontFile></ofd:Font>"
                                  "</ofd:Fonts></ofd:Res>"},
        {"Doc_0/Res/image_5", Png(120, 80)},
        {"Doc_0/Res/font_6.ttf", QByteArray("\x00\x01\x00\x00\x00\x0A\x00\x80\x00\x03", 10) + QByteArray(3000, '\x41')},
        {"Doc_0/Signs/Signatures.xml", "<ofd:Signatures " + kNamespace + "><ofd:Signature ID=\"1\" BaseLoc=\"Sign_0/Signature.xml\"/>"
                                       "</ofd:Signatures>"},
        {"Doc_0/Signs/Sign_0/Signature.xml", "<ofd:Signature " + kNamespace + "><ofd:SignedInfo><ofd:Seal><ofd:BaseLoc>Seal.esl"
                                             "</ofd:BaseLoc></ofd:Seal></ofd:SignedInfo><ofd:SignedValue>SignedValue.dat"
                                             "</ofd:SignedValue></ofd:Signature>"},
        {"Doc_0/Signs/Sign_0/SignedValue.dat", QByteArray("\x30\x82\x03\x1C\x06\x09\x2A\x86\x48\x86\xF7\x0D\x01\x07\x02", 15)
                                                   + QByteArray(780, '\x5C')},
        {"Doc_0/Signs/Sign_0/Seal.esl", QByteArray("\x30\x82\x10\x00\x30\x82", 6) + Png(60, 60)},
        {"Doc_0/Attachs/Attachments.xml", "<ofd:Attachments " + kNamespace + "><ofd:Attachment ID=\"7\" Name=\"invoice\" Format=\"xml\">"
                                          "<ofd:FileLoc>invoice.dat</ofd:FileLoc></ofd:Attachment></ofd:Attachments>"},
    };
    for (const auto& member : changed) {
        bool replaced = false;
        for (auto& existing : members)
            if (existing.first == member.first) {
                existing.second = member.second;
                replaced = true;
            }
        if (!replaced)
            members.push_back(member);
    }
    testsupport::HandMadeXlsx package;
    for (const auto& [name, bytes] : members)
        package.member(name, bytes);
    EXPECT_TRUE(package.write(path));
    return path;
}

}  // namespace

// An OFD invoice with a signature, a font, an XML attachment under a name of its own and a gzip
// member opens: none of them is a picture, whatever a picture reader would make of its content.
// Pictures are judged as pictures, whether named as one or declared by the resources under a
// name without an ending: cut, either is refused.
TEST(OfdCheck, MembersAreJudgedByWhatThePackageSaysTheyAre)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("ofd-check"));
    const QByteArray xmlAttachment = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Invoice><Total>128.00</Total></Invoice>";
    const QByteArray png = Png(120, 80);
    const QByteArray jpeg = testsupport::ScanJpeg(400, 600, 0);
    struct Case {
        const char* name;
        QList<QPair<QString, QByteArray>> members;
        bool opens;
    };
    const Case cases[] = {
        {"signed-with-font", {}, true},
        {"xml-attachment", {{"Doc_0/Attachs/invoice.dat", xmlAttachment}}, true},
        {"xml-attachment-no-ending", {{"Doc_0/Attachs/invoice", xmlAttachment}}, true},
        {"gzip-member", {{"Doc_0/Attachs/data.gz", Gzipped(QByteArray("invoice data ").repeated(400))}}, true},
        {"gzip-without-ending", {{"Doc_0/Attachs/archive", Gzipped(xmlAttachment)}}, true},
        {"declared-jpeg", {{"Doc_0/Res/image_5", jpeg}}, true},
        {"declared-picture-cut", {{"Doc_0/Res/image_5", jpeg.left(jpeg.size() / 2)}}, false},
        {"named-picture-cut", {{"Doc_0/Res/stamp.png", png.left(png.size() / 2)}}, false},
        {"xml-cut", {{"Doc_0/Attachs/Attachments.xml", xmlAttachment.left(40)}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = OfdPackage(folder + "/" + c.name + ".ofd", c.members);
        EXPECT_EQ(DocumentFileCheck::OfdOpens(path), c.opens);
        EXPECT_EQ(DocumentFileCheck::Opens(path), c.opens);
    }
}

// A whole picture larger than any the viewer decodes (30000 x 30000 pixels) is refused as too
// large, not as damaged.
TEST(OfdCheck, APictureLargerThanAnyDecodedIsTooLarge)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("ofd-too-large"));
    const QString path = OfdPackage(folder + "/poster.ofd", {{"Doc_0/Res/image_5", HugePng(30000, 30000)}});
    EXPECT_EQ(DocumentFileCheck::Judge(path), DocumentFileCheck::Verdict::TooLarge);
}

namespace {

QImage NoisyPicture()
{
    return testsupport::NoisyPicture(99);
}

using testsupport::Encoded;

// The picture as a GIF file, as the program writes one.
QByteArray Gif(const QImage& picture, const QString& folder)
{
    CRawImage image;
    EXPECT_EQ(CDibRWQt().ReadFromImage(image, picture), 1);
    const QString path = folder + QStringLiteral("/picture.gif");
    EXPECT_TRUE(CGifWriter::Write(image, path));
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The package's bytes with every occurrence of one text put in place of another of the same
// length: two members of one name, which no zip writer makes on purpose.
void Rename(const QString& path, const QByteArray& from, const QByteArray& to)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    ASSERT_EQ(from.size(), to.size());
    bytes.replace(from, to);
    file.seek(0);
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Resources that declare their picture with a path written with a backslash, as some issuers write it.
const QByteArray kBackslashRes = "<ofd:Res " + kNamespace + "><ofd:MultiMedias><ofd:MultiMedia ID=\"5\" Type=\"Image\">"
                                 "<ofd:MediaFile>Res\\Image_0.dat</ofd:MediaFile></ofd:MultiMedia></ofd:MultiMedias></ofd:Res>";

}  // namespace

// Pictures of every format the viewer decodes are judged whole, whether named as one or declared
// by the resources (also under a path written with backslashes): a cut one is refused, a whole one
// taken. Two members of one name are refused whichever of them is whole: readers differ in which
// they take.
TEST(OfdCheck, PicturesOfEveryFormatAreJudgedWholeAndNamesAreOne)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("ofd-formats"));
    const QImage picture = NoisyPicture();
    const std::pair<const char*, QByteArray> formats[] = {
        {"png", Encoded(picture, "PNG")},
        {"bmp", Encoded(picture, "BMP")},
        {"gif", Gif(picture, folder)},
        {"tif", Encoded(picture, "TIFF")},
        {"jpg", testsupport::ScanJpeg(400, 600, 0)},
    };
    for (const auto& [ending, whole] : formats) {
        SCOPED_TRACE(ending);
        ASSERT_GT(whole.size(), 2000);
        const QByteArray cut = whole.left(whole.size() * 2 / 3);
        const QString named = QStringLiteral("Doc_0/Res/stamp.") + ending;
        struct Case {
            const char* name;
            QList<QPair<QString, QByteArray>> members;
            bool opens;
        };
        const Case cases[] = {
            {"named", {{named, whole}}, true},
            {"named-cut", {{named, cut}}, false},
            {"declared", {{"Doc_0/Res/image_5", whole}}, true},
            {"declared-cut", {{"Doc_0/Res/image_5", cut}}, false},
            {"backslash-declared", {{"Doc_0/DocumentRes.xml", kBackslashRes}, {"Doc_0/Res/Image_0.dat", whole}}, true},
            {"backslash-declared-cut", {{"Doc_0/DocumentRes.xml", kBackslashRes}, {"Doc_0/Res/Image_0.dat", cut}}, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const QString path = OfdPackage(folder + QStringLiteral("/%1-%2.ofd").arg(ending, c.name), c.members);
            EXPECT_EQ(DocumentFileCheck::Opens(path), c.opens);
        }
        // The cut member first, the whole one last, and the other way round.
        for (const bool cutFirst : {true, false}) {
            SCOPED_TRACE(cutFirst ? "two of one name, the cut one first" : "two of one name, the whole one first");
            const QString path = OfdPackage(folder + QStringLiteral("/%1-twice-%2.ofd").arg(ending).arg(cutFirst),
                                            {{"Doc_0/Res/image_5", cutFirst ? cut : whole}, {"Doc_0/Res/imagX_5", cutFirst ? whole : cut}});
            Rename(path, "imagX_5", "image_5");
            EXPECT_FALSE(DocumentFileCheck::Opens(path));
        }
    }
    // Two whole members of one name are as ambiguous.
    const QString path = OfdPackage(folder + "/twice-whole.ofd", {{"Doc_0/Res/imagX_5", Png(120, 80)}});
    Rename(path, "imagX_5", "image_5");
    EXPECT_FALSE(DocumentFileCheck::Opens(path));
}

namespace {

// A tool's output file, or nothing where the tool is missing or fails (the caller skips that writer).
QByteArray ToolOutput(const QString& program, const QStringList& arguments, const QString& output)
{
    if (!QFile::exists(program))
        return {};
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(testsupport::kPatientMs) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return {};
    QFile file(output);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Where a GIF's first picture's coded data stand: the offsets of its sub-blocks' length bytes
// and of the block end after them.
std::vector<qsizetype> FirstPictureSubBlocks(const QByteArray& gif)
{
    const auto at = [&gif](qsizetype i) { return i < gif.size() ? uchar(gif[i]) : uchar(0); };
    const auto table = [](uchar flags) { return (flags & 0x80) ? qsizetype(3) << ((flags & 7) + 1) : qsizetype(0); };
    qsizetype i = 13 + table(at(10));
    while (i < gif.size() && at(i) == 0x21) {  // extensions before the picture
        i += 2;
        while (at(i) != 0)
            i += 1 + at(i);
        ++i;
    }
    std::vector<qsizetype> blocks;
    if (at(i) != 0x2C)
        return blocks;
    i += 10 + table(at(i + 9)) + 1;  // descriptor, local colour table, LZW code size
    for (; i < gif.size(); i += 1 + at(i)) {
        blocks.push_back(i);
        if (at(i) == 0)
            break;
    }
    return blocks;
}

// The GIF cut in the middle of its first picture's coded data, at a sub-block's start, with a
// block end and the trailer put back: every block is whole, only the pixels are too few.
QByteArray CutWithBlockEndAndTrailer(const QByteArray& gif)
{
    const std::vector<qsizetype> blocks = FirstPictureSubBlocks(gif);
    EXPECT_GT(blocks.size(), 4u) << "a picture coded in several sub-blocks";
    const qsizetype middle = blocks.size() < 2 ? gif.size() : blocks[blocks.size() / 2];
    return gif.left(middle) + QByteArray("\x00\x3B", 2);
}

}  // namespace

// GIF pictures from several writers (giflib as the program writes them, ImageMagick and PIL,
// interlaced and animated) are taken, in an OFD and as picture files; each cut in its coded data with
// a block end and the trailer put back is refused: every block stands, but the data code fewer
// pixels than the picture holds, which a reader draws with the rest blank.
TEST(OfdCheck, AGifIsTakenOnlyWhenItsDataCodeEveryPixel)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("ofd-gif"));
    const QImage picture = NoisyPicture();
    const QString png = folder + QStringLiteral("/source.png");
    ASSERT_TRUE(picture.save(png));
    const QString convert = QStringLiteral("/usr/bin/convert");
    const QString python = QStringLiteral("/usr/bin/python3");
    const QString pil = QStringLiteral(
        "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
        "if sys.argv[3] == 'frames':\n"
        "    im.save(sys.argv[2], save_all=True, append_images=[im.rotate(90), im.convert('L')], duration=100, loop=0)\n"
        "else:\n"
        "    im.save(sys.argv[2], interlace=(sys.argv[3] == 'interlaced'))\n");
    const auto magick = [&](const QString& name, const QStringList& options) {
        const QString out = folder + u'/' + name;
        return ToolOutput(convert, QStringList{png} + options + QStringList{out}, out);
    };
    const auto pillow = [&](const QString& name, const QString& how) {
        const QString out = folder + u'/' + name;
        return ToolOutput(python, {QStringLiteral("-c"), pil, png, out, how}, out);
    };
    const std::pair<const char*, QByteArray> writers[] = {
        {"giflib", Gif(picture, folder)},
        {"imagemagick", magick(QStringLiteral("im.gif"), {})},
        {"imagemagick-interlaced", magick(QStringLiteral("im-interlaced.gif"), {QStringLiteral("-interlace"), QStringLiteral("GIF")})},
        {"imagemagick-frames", magick(QStringLiteral("im-frames.gif"), {QStringLiteral("("), QStringLiteral("+clone"), QStringLiteral("-rotate"),
                                                                         QStringLiteral("90"), QStringLiteral(")"), QStringLiteral("-loop"),
                                                                         QStringLiteral("0")})},
        {"pil", pillow(QStringLiteral("pil.gif"), QStringLiteral("plain"))},
        {"pil-interlaced", pillow(QStringLiteral("pil-interlaced.gif"), QStringLiteral("interlaced"))},
        {"pil-frames", pillow(QStringLiteral("pil-frames.gif"), QStringLiteral("frames"))},
    };
    int written = 0;
    for (const auto& [writer, whole] : writers) {
        SCOPED_TRACE(writer);
        if (whole.isEmpty())
            continue;  // the writer is missing here
        ++written;
        ASSERT_TRUE(whole.startsWith("GIF8"));
        const QByteArray cut = CutWithBlockEndAndTrailer(whole);
        for (const auto& [state, bytes, opens] : {std::tuple{"whole", whole, true}, std::tuple{"cut", cut, false}}) {
            SCOPED_TRACE(state);
            const QString name = QStringLiteral("%1-%2").arg(QString::fromLatin1(writer), QString::fromLatin1(state));
            EXPECT_EQ(DocumentFileCheck::Opens(OfdPackage(folder + u'/' + name + QStringLiteral(".ofd"), {{"Doc_0/Res/image_5", bytes}})), opens);
            const QString file = folder + u'/' + name + QStringLiteral(".gif");
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
            out.close();
            EXPECT_EQ(DocumentFileCheck::JudgePicture(file), opens ? DocumentFileCheck::Verdict::Opens : DocumentFileCheck::Verdict::Damaged);
        }
    }
    EXPECT_GE(written, 1);
}
