// The check of the pictures a PDF page draws, on the roads that take a PDF: the capture's
// document check, the page picture the viewer and the exports are given.

#include "imaging/CDibRWQt.h"
#include "imaging/CJ2kCodec.h"
#include "imaging/CPdfPageRenderer.h"
#include "imaging/CRawImage.h"
#include "imaging/DocumentFileCheck.h"
#include "support/FileBytes.h"
#include "support/ScannedPagePdf.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/resource.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TALVORIUM_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TALVORIUM_SANITIZED 1
#endif
#endif

namespace {

// A stream object's body: its dictionary entries, then the data.
QByteArray StreamObject(const QByteArray& entries, const QByteArray& data)
{
    return "<< " + entries + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// A one-page PDF of the given objects, numbered from 4 on; the page (object 3) has the given size
// in points, content (a stream of its own, the last object) and resources.
QByteArray PdfWithObjects(const std::vector<QByteArray>& objects, const QByteArray& resources, const QByteArray& content,
                          int width = 595, int height = 842)
{
    QByteArray pdf = "%PDF-1.5\n";
    std::vector<qsizetype> offsets;
    const auto add = [&](const QByteArray& body) {
        offsets.push_back(pdf.size());
        pdf += QByteArray::number(qsizetype(offsets.size())) + " 0 obj\n" + body + "\nendobj\n";
    };
    const int contentObject = 4 + int(objects.size());
    add("<< /Type /Catalog /Pages 2 0 R >>");
    add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(width) + " " + QByteArray::number(height)
        + "] /Resources " + resources + " /Contents " + QByteArray::number(contentObject) + " 0 R >>");
    for (const QByteArray& object : objects)
        add(object);
    add(StreamObject({}, content));
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(qsizetype(offsets.size()) + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(qsizetype(offsets.size()) + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// A page drawing one JPEG through nested forms: the page draws the first form once, each form
// draws the next ten times and the last the picture ten times, 10^forms draws in all; without
// forms the page draws the picture once.
QByteArray NestedFormsPdf(const QByteArray& jpeg, int width, int height, int forms)
{
    std::vector<QByteArray> objects;
    objects.push_back(StreamObject("/Type /XObject /Subtype /Image /Width " + QByteArray::number(width) + " /Height "
                                       + QByteArray::number(height) + " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode",
                                   jpeg));
    // Object 4 is the picture, objects 5 on the forms.
    for (int form = 1; form <= forms; ++form) {
        const QByteArray drawn = form == forms ? "4 0 R" : QByteArray::number(5 + form) + " 0 R";
        QByteArray content;
        for (int i = 0; i < 10; ++i)
            content += "q 0.9 0 0 0.9 " + QByteArray::number(i) + " " + QByteArray::number(i) + " cm /X Do Q\n";
        objects.push_back(StreamObject("/Type /XObject /Subtype /Form /BBox [0 0 595 842] /Resources << /XObject << /X " + drawn
                                           + " >> >>",
                                       content));
    }
    return PdfWithObjects(objects, "<< /XObject << /X " + QByteArray(forms > 0 ? "5" : "4") + " 0 R >> >>",
                          "q 595 0 0 842 0 0 cm /X Do Q\n");
}

constexpr char kNestedFormsFolder[] = "TALVORIUM_NESTED_FORMS_FOLDER";

// What the child said of each PDF of the folder on the capture's check and the page road, one
// line "name: opens <0|1> page <0|1>" each, or why it said nothing.
QByteArray CheckedInAChild(const QString& folder)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kNestedFormsFolder), folder);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=PdfPagePictureChild.ChecksUnderAMemoryLimit")});
    if (!child.waitForStarted() || !child.waitForFinished(testsupport::kPatientMs))
        return "no child";
    if (child.exitStatus() != QProcess::NormalExit)
        return "child ended by signal " + QByteArray::number(child.exitCode()) + ": " + child.readAllStandardError().right(400);
    const QByteArray said = child.readAllStandardOutput();
    QByteArray lines;
    for (const QByteArray& line : said.split('\n'))
        if (line.startsWith("said "))
            lines += line.mid(5) + '\n';
    return lines;
}

}  // namespace

// Run only as the child of the test below: checks each PDF of a folder under an address-space
// limit, as the capture and the page road check it.
TEST(PdfPagePictureChild, ChecksUnderAMemoryLimit)
{
    const QString folder = qEnvironmentVariable(kNestedFormsFolder);
    if (folder.isEmpty())
        GTEST_SKIP() << "runs as a child of ANestedFormsPageIsCheckedWithinBoundedMemory";
#ifndef TALVORIUM_SANITIZED
    // A sanitizer's shadow memory takes terabytes of address space: there the limit is left out.
    const rlimit limit{rlim_t(1) << 30, rlim_t(1) << 30};
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &limit), 0);
#endif
    for (const char* name : {"once", "thousand", "hundred-thousand"}) {
        const QString pdf = folder + "/" + name + ".pdf";
        int count = -1;
        const int page = CPdfPageRenderer::PdfPageToImage(pdf, folder + "/" + name + ".jpg", count, 1);
        std::printf("said %s: opens %d page %d\n", name, int(DocumentFileCheck::Opens(pdf)), page);
        std::fflush(stdout);
    }
}

// One picture drawn 1,000 or 100,000 times through nested forms from a file of a few hundred KB
// asks for more drawing than such a file can hold: refused by the capture's check and the page
// road, within a gigabyte of address space, without the program ending. The same picture drawn
// once is taken and rendered under the same limit.
TEST(PdfPagePicture, ANestedFormsPageIsCheckedWithinBoundedMemory)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("nested-forms"));
    const QByteArray jpeg = testsupport::ScanJpeg(2400, 1600, 0);
    ASSERT_TRUE(testsupport::WriteWhole(folder + "/once.pdf", NestedFormsPdf(jpeg, 2400, 1600, 0)));
    ASSERT_TRUE(testsupport::WriteWhole(folder + "/thousand.pdf", NestedFormsPdf(jpeg, 2400, 1600, 3)));
    ASSERT_TRUE(testsupport::WriteWhole(folder + "/hundred-thousand.pdf", NestedFormsPdf(jpeg, 2400, 1600, 5)));
    EXPECT_EQ(CheckedInAChild(folder), "once: opens 1 page 1\nthousand: opens 0 page 0\nhundred-thousand: opens 0 page 0\n");
}

namespace {

// A scan's page as a picture: lines and words over white, so that every part of its data holds
// something.
QImage ScanPicture(int width, int height)
{
    QImage scan = QImage::fromData(testsupport::ScanJpeg(width, height, 0), "JPEG");
    return scan.convertToFormat(QImage::Format_RGB888);
}

QByteArray RgbBytes(const QImage& picture)
{
    QByteArray bytes;
    for (int y = 0; y < picture.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(picture.constScanLine(y)), picture.width() * 3);
    return bytes;
}

QByteArray Flated(const QByteArray& bytes)
{
    return qCompress(bytes, 9).mid(4);  // the zlib stream after Qt's length prefix
}

// The scan as CCITT group 4 data (ImageMagick codes it); empty where ImageMagick is not there.
QByteArray Group4(const QImage& scan, const QString& folder)
{
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (convert.isEmpty())
        return {};
    const QString png = folder + QStringLiteral("/bitonal.png");
    const QString g4 = folder + QStringLiteral("/bitonal.g4");
    if (!scan.convertToFormat(QImage::Format_Mono).save(png, "PNG"))
        return {};
    if (QProcess::execute(convert, {png, QStringLiteral("-monochrome"), QStringLiteral("group4:") + g4}) != 0)
        return {};
    return testsupport::ReadAll(g4);
}

QByteArray BigEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// An embedded JBIG2 stream holding the group 4 data as its page's one MMR-coded generic region:
// page information and the region (a PDF's JBIG2 data have no end-of-page segment).
QByteArray Jbig2OfGroup4(const QByteArray& group4, int width, int height)
{
    const auto segment = [](quint32 number, char type, const QByteArray& data) {
        return BigEndian32(number) + QByteArray(1, type) + QByteArray(1, '\0') + QByteArray(1, '\1') + BigEndian32(quint32(data.size()))
            + data;
    };
    const QByteArray size = BigEndian32(quint32(width)) + BigEndian32(quint32(height));
    const QByteArray pageInformation = size + BigEndian32(0) + BigEndian32(0) + QByteArray(3, '\0');
    const QByteArray region = size + BigEndian32(0) + BigEndian32(0) + QByteArray(1, '\0') + QByteArray(1, '\1') + group4;
    return segment(0, 48, pageInformation) + segment(1, 38, region);
}

QByteArray Jpeg2000(const QImage& scan)
{
    CRawImage image;
    QByteArray codestream;
    if (!CDibRWQt().ReadFromImage(image, scan) || !CJ2kCodec::Encode(image, codestream))
        return {};
    return codestream;
}

QByteArray Jpeg(const QImage& scan)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    scan.save(&buffer, "JPEG", 85);
    return jpeg;
}

// A page drawing the picture over all of it, as an image object or inline in its content.
QByteArray PicturePagePdf(const QByteArray& entries, const QByteArray& data, int width, int height, bool inlineImg)
{
    const QByteArray size = QByteArray::number(width) + " /Height " + QByteArray::number(height);
    if (inlineImg)
        return PdfWithObjects({}, "<< >>", "q 595 0 0 842 0 0 cm\nBI /Width " + size + " " + entries + " ID\n" + data + "\nEI Q\n");
    return PdfWithObjects({StreamObject("/Type /XObject /Subtype /Image /Width " + size + " " + entries, data)},
                          "<< /XObject << /P 4 0 R >> >>", "q 595 0 0 842 0 0 cm /P Do Q\n");
}

}  // namespace

// A scan page's picture in each encoding Poppler decodes, cut in half, is refused by the
// capture's check and gives no page picture (Poppler would draw what is missing blank); whole,
// the same page is taken and drawn.
TEST(PdfPagePicture, APagePictureCutInHalfIsRefusedInEveryEncoding)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("page-picture-kinds"));
    const QImage colour = ScanPicture(1240, 1754);
    const QImage small = ScanPicture(620, 877);
    const QByteArray group4 = Group4(colour, folder);
    ASSERT_FALSE(group4.isEmpty()) << "ImageMagick codes group 4";
    const QByteArray rgb = "/ColorSpace /DeviceRGB /BitsPerComponent 8";
    const QByteArray bitonal = "/ColorSpace /DeviceGray /BitsPerComponent 1";
    const QByteArray rows = " /Columns 1240 /Rows 1754";
    struct Kind {
        const char* name;
        QByteArray entries;
        QByteArray data;
        QSize size;
        bool inlineImg;
    };
    const Kind kinds[] = {
        {"dct", rgb + " /Filter /DCTDecode", Jpeg(colour), colour.size(), false},
        {"flate", rgb + " /Filter /FlateDecode", Flated(RgbBytes(colour)), colour.size(), false},
        {"ccitt-g4", bitonal + " /Filter /CCITTFaxDecode /DecodeParms << /K -1" + rows + " >>", group4, colour.size(), false},
        {"jbig2", bitonal + " /Filter /JBIG2Decode", Jbig2OfGroup4(group4, 1240, 1754), colour.size(), false},
        {"jpeg2000", "/Filter /JPXDecode", Jpeg2000(small), small.size(), false},
        {"inline-dct", "/CS /RGB /BPC 8 /F /DCT", Jpeg(small), small.size(), true},
        {"inline-flate", "/CS /RGB /BPC 8 /F /Fl", Flated(RgbBytes(small)), small.size(), true},
    };
    for (const Kind& kind : kinds) {
        ASSERT_FALSE(kind.data.isEmpty()) << kind.name;
        for (const bool cut : {false, true}) {
            SCOPED_TRACE(std::string(kind.name) + (cut ? " cut" : " whole"));
            const QByteArray data = cut ? kind.data.left(kind.data.size() / 2) : kind.data;
            const QString name = folder + "/" + kind.name + (cut ? "-cut" : "-whole");
            const QString pdf = name + ".pdf";
            ASSERT_TRUE(testsupport::WriteWhole(pdf, PicturePagePdf(kind.entries, data, kind.size.width(), kind.size.height(), kind.inlineImg)));
            EXPECT_EQ(DocumentFileCheck::Opens(pdf), !cut);
            int count = -1;
            EXPECT_EQ(CPdfPageRenderer::PdfPageToImage(pdf, name + ".jpg", count, 1), cut ? 0 : 1);
            EXPECT_EQ(QFile::exists(name + ".jpg"), !cut);
        }
    }
}
