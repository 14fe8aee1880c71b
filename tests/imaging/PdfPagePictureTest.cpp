// The check of the pictures a PDF page draws, on the roads that take a PDF: the capture's
// document check, the page picture the viewer and the exports are given.

#include "imaging/CDibRWQt.h"
#include "imaging/CJ2kCodec.h"
#include "imaging/CPdfPageRenderer.h"
#include "imaging/CRawImage.h"
#include "imaging/DocumentFileCheck.h"
#include "support/FileBytes.h"
#include "support/PdfObjects.h"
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

#include "support/SanitizedBuild.h"

namespace {

using testsupport::Flated;
using testsupport::NestedFormsPdf;
using testsupport::PicturePagePdf;
using testsupport::PdfWithObjects;
using testsupport::StreamObject;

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
