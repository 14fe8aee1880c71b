#include "imaging/CDibRWQt.h"
#include "imaging/CEmbeddedPageJpeg.h"
#include "imaging/CPdfPageRenderer.h"
#include "imaging/CRawImage.h"
#include "imaging/DocumentFileCheck.h"
#include "support/FileBytes.h"
#include "support/InvoiceTextPdf.h"
#include "support/JpegScans.h"
#include "support/ScannedPagePdf.h"
#include "support/TestEnvironment.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPdfWriter>

#include <hpdf.h>

#include <gtest/gtest.h>

#include <poppler-qt6.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

// A one-page PDF with the given media box (points) and page content, offsets computed so the
// cross-reference table is exact.
QByteArray MinimalPdf(const QString& mediaBox, const QByteArray& content = {}, int pages = 1, const QByteArray& pageEntries = {})
{
    QByteArray pdf = "%PDF-1.4\n";
    std::vector<int> offsets;
    auto object = [&](const QByteArray& body) {
        offsets.push_back(int(pdf.size()));
        pdf += QByteArray::number(int(offsets.size())) + " 0 obj\n" + body + "\nendobj\n";
    };
    QByteArray kids;
    for (int i = 0; i < pages; ++i)
        kids += QByteArray::number(3 + 2 * i) + " 0 R ";
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>");
    for (int i = 0; i < pages; ++i) {
        object("<< /Type /Page /Parent 2 0 R /MediaBox [" + mediaBox.toLatin1() + "] /Contents " + QByteArray::number(4 + 2 * i)
               + " 0 R " + pageEntries + ">>");
        object("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    const int xref = int(pdf.size());
    pdf += "xref\n0 " + QByteArray::number(int(offsets.size()) + 1) + "\n0000000000 65535 f \n";
    for (int offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(int(offsets.size()) + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

QString WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

void HpdfError(HPDF_STATUS, HPDF_STATUS, void*) {}

QString LockedPdf(const QString& path)
{
    HPDF_Doc pdf = HPDF_New(HpdfError, nullptr);
    HPDF_AddPage(pdf);
    HPDF_SetPassword(pdf, "owner-secret", "user-secret");
    HPDF_SetEncryptionMode(pdf, HPDF_ENCRYPT_R3, 16);
    HPDF_SaveToFile(pdf, path.toLocal8Bit().constData());
    HPDF_Free(pdf);
    return path;
}

}  // namespace

TEST(PdfPageToImage, PageSizesAtThreeHundredDpi)
{
    const QString folder = testsupport::FreshFolder("pdf-sizes");
    struct Case { const char* box; QSize pixels; };
    for (const Case& c : {Case{"0 0 595.28 841.89", {2479, 3504}}, Case{"0 0 612 792", {2550, 3300}}}) {
        const QString pdf = WriteFile(folder + "/page.pdf", MinimalPdf(c.box));
        const QString out = folder + QString("/%1.jpg").arg(c.pixels.width());
        int count = -1;
        EXPECT_EQ(CPdfPageRenderer::PdfPageToImage(pdf, out, count, 1), 1);
        EXPECT_EQ(count, 1);
        CRawImage image;
        ASSERT_EQ(image.Load(out), 0);
        EXPECT_EQ(QSize(image.GetWidth(), image.GetHeight()), c.pixels);
        EXPECT_EQ(image.GetBitCount(), 24);
        EXPECT_EQ(image.GetXDpi(), 300);
        EXPECT_EQ(QImageReader(out).format(), "jpeg");
    }
}

TEST(PdfPageToImage, BlankPageIsWhiteAndDrawnContentShows)
{
    const QString folder = testsupport::FreshFolder("pdf-white");
    const QString pdf = WriteFile(folder + "/ink.pdf", MinimalPdf("0 0 72 72", "0 0 0 rg 0 0 36 36 re f"));
    int count = 0;
    ASSERT_EQ(CPdfPageRenderer::PdfPageToImage(pdf, folder + "/ink.jpg", count, 1), 1);
    CRawImage image;
    ASSERT_EQ(image.Load(folder + "/ink.jpg"), 0);
    ASSERT_EQ(image.GetWidth(), 300);
    const uchar* top = image.GetRow(20) + 3 * 280;   // upper right: blank
    const uchar* bottom = image.GetRow(280) + 3 * 20;   // lower left: the black square
    EXPECT_GT(top[0], 245);
    EXPECT_GT(top[2], 245);
    EXPECT_LT(bottom[1], 10);
}

TEST(PdfPageToImage, UnreadableFilesAndMissingPages)
{
    const QString folder = testsupport::FreshFolder("pdf-bad");
    struct Case { const char* name; QByteArray bytes; int page; int count; };
    const Case cases[] = {
        {"one-page.pdf", MinimalPdf("0 0 100 100"), 2, 1},
        {"page-zero.pdf", MinimalPdf("0 0 100 100", {}, 3), 0, 3},
        {"text.pdf", "just some text, no PDF at all", 1, 0},
        {"damaged.pdf", "%PDF-1.4\n1 0 obj << /Type /Cat", 1, 0},
    };
    for (const Case& c : cases) {
        const QString pdf = WriteFile(folder + "/" + c.name, c.bytes);
        const QString out = folder + "/" + c.name + ".jpg";
        int count = -1;
        EXPECT_EQ(CPdfPageRenderer::PdfPageToImage(pdf, out, count, c.page), 1) << c.name;
        EXPECT_EQ(count, c.count) << c.name;
        EXPECT_FALSE(QFile::exists(out)) << c.name;
    }
    int count = -1;
    EXPECT_EQ(CPdfPageRenderer::PdfPageToImage(folder + "/absent.pdf", folder + "/absent.jpg", count, 1), 1);
    EXPECT_EQ(count, 0);

    const QString locked = LockedPdf(folder + "/locked.pdf");
    count = -1;
    EXPECT_EQ(CPdfPageRenderer::PdfPageToImage(locked, folder + "/locked.jpg", count, 1), 1);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(QFile::exists(folder + "/locked.jpg"));
}

TEST(PdfPageToImage, OversizedPageIsRefused)
{
    const QString folder = testsupport::FreshFolder("pdf-huge");
    // 200 inches square: 60000 pixels a side at 300 dpi.
    const QString pdf = WriteFile(folder + "/huge.pdf", MinimalPdf("0 0 14400 14400"));
    int count = 7;
    EXPECT_EQ(CPdfPageRenderer::PdfPageToImage(pdf, folder + "/huge.jpg", count, 1), 0);
    EXPECT_EQ(count, 7) << "page count untouched";
    EXPECT_FALSE(QFile::exists(folder + "/huge.jpg"));
    EXPECT_EQ(CPdfPageRenderer::PixelSize(4799, 4799, 300), QSize(19995, 19995));
}

TEST(PdfPageToImage, FourThreadsAtOnce)
{
    const QString folder = testsupport::FreshFolder("pdf-threads");
    QPdfWriter writer(folder + "/text.pdf");
    writer.setPageSize(QPageSize(QPageSize::A5));
    writer.setResolution(72);
    {
        QPainter painter(&writer);
        for (int line = 0; line < 40; ++line)
            painter.drawText(20, 20 + line * 13, QString("发票 Invoice line %1").arg(line));
        writer.newPage();
        painter.drawText(20, 20, "second page");
    }
    std::vector<int> results(4, -1), counts(4, -1);
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < 4; ++i)
            threads.emplace_back([&, i] {
                results[size_t(i)] = CPdfPageRenderer::PdfPageToImage(folder + "/text.pdf", folder + QString("/out%1.jpg").arg(i), counts[size_t(i)], 1 + i % 2);
            });
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(results[size_t(i)], 1);
        EXPECT_EQ(counts[size_t(i)], 2);
        CRawImage image;
        EXPECT_EQ(image.Load(folder + QString("/out%1.jpg").arg(i)), 0);
        EXPECT_GT(image.GetWidth(), 1700);
    }
    // Pages rendered side by side come out exactly as when rendered alone.
    for (int page = 1; page <= 2; ++page) {
        int count = 0;
        const QString alone = folder + QString("/alone%1.jpg").arg(page);
        ASSERT_EQ(CPdfPageRenderer::PdfPageToImage(folder + "/text.pdf", alone, count, page), 1);
        const auto bytes = [](const QString& path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        EXPECT_EQ(bytes(folder + QString("/out%1.jpg").arg(page - 1)), bytes(alone)) << page;
        EXPECT_EQ(bytes(folder + QString("/out%1.jpg").arg(page + 1)), bytes(alone)) << page;
    }
}

// The page road draws 24-bit rows with Poppler's own renderer; the file must be the one the
// picture of RenderPage makes, on a text page and on one whose text lies over a picture covering
// the page.
TEST(PdfPageToImage, PageFileMatchesTheRenderedPicture)
{
    const QString folder = testsupport::FreshFolder("pdf-bands");
    const QString pdf = folder + "/pages.pdf";
    const auto scanUnderPageTwo = [](QPainter& painter, int page) {
        if (page != 1) return;
        QImage scan(620, 877, QImage::Format_RGB32);
        for (int y = 0; y < scan.height(); ++y)
            for (int x = 0; x < scan.width(); ++x)
                scan.setPixel(x, y, qRgb(200 + x % 50, 210 + (x + y) % 40, 190 + y % 60));
        painter.drawImage(QRect(0, 0, 595, 842), scan);
    };
    testsupport::WriteInvoiceTextPdf(
        pdf, 2, [](int, int line) { return QString("%1 增值税专用发票 金额 税额 Invoice line").arg(line); }, scanUnderPageTwo);
    const QByteArray bytes = testsupport::ReadAll(pdf);
    for (int page = 1; page <= 2; ++page) {
        int count = 0;
        const QString banded = folder + QString("/banded%1.jpg").arg(page);
        ASSERT_EQ(CPdfPageRenderer::PdfPageToImage(pdf, banded, count, page), 1);
        EXPECT_EQ(count, 2);
        CRawImage whole;
        ASSERT_EQ(CPdfPageRenderer::RenderPage(bytes, page, CPdfPageRenderer::kDpi, whole, count), CPdfPageRenderer::Outcome::Rendered);
        const QString reference = folder + QString("/whole%1.jpg").arg(page);
        ASSERT_EQ(CDibRWQt().WriteImage(whole.ImageView(), reference, 0x0200003C, 300, 300), 1);
        EXPECT_EQ(testsupport::ReadAll(banded), testsupport::ReadAll(reference)) << page;
    }
}

// Frames and other fills of several outlines come out of the page file exactly as the plain
// rendering draws them: outlines turning either way, by both fill rules, over ink, at fractions
// of a pixel, and paths whose middle is filled or crossed.
TEST(PdfPageToImage, FramesComeOutAsThePlainRenderingDrawsThem)
{
    const QString folder = testsupport::FreshFolder("pdf-frames");
    const QByteArray frame = "10 10 m 290 10 l 290 290 l 10 290 l h 12.3 12.7 m 12.3 287.1 l 287.9 287.1 l 287.9 12.7 l h";
    const QByteArray sameWay = "10 10 m 290 10 l 290 290 l 10 290 l h 20 20 m 280 20 l 280 280 l 20 280 l h";
    const QByteArray contents[] = {
        "0 0 1 rg " + frame + " f",
        "0 0 1 rg " + sameWay + " f",
        "0 0 1 rg " + sameWay + " f*",
        "0 0 0 rg 100 100 60 60 re f 1 0 0 rg " + frame + " f",
        "0.5 0.2 0.1 rg " + frame + " 30 148 m 270 150 l 270 152 l 30 151 l h f",
        "0 g 0 0 300 300 re 15 15 270 270 re f*",
    };
    int index = 0;
    for (const QByteArray& content : contents) {
        const QString pdf = WriteFile(folder + QString("/frame%1.pdf").arg(index), MinimalPdf("0 0 300 300", content));
        int count = 0;
        const QString file = folder + QString("/frame%1.jpg").arg(index);
        ASSERT_EQ(CPdfPageRenderer::PdfPageToImage(pdf, file, count, 1), 1) << index;
        CRawImage plain;
        ASSERT_EQ(CPdfPageRenderer::RenderPage(testsupport::ReadAll(pdf), 1, CPdfPageRenderer::kDpi, plain, count),
                  CPdfPageRenderer::Outcome::Rendered);
        const QString reference = folder + QString("/plain%1.jpg").arg(index);
        ASSERT_EQ(CDibRWQt().WriteImage(plain.ImageView(), reference, 0x0200003C, 300, 300), 1);
        EXPECT_EQ(testsupport::ReadAll(file), testsupport::ReadAll(reference)) << content.constData();
        ++index;
    }
}

namespace {

// One page of the given size in points holding a scan of the given pixels over the whole page,
// with a stroke drawn over it when marked, turned by the given degrees.
QByteArray ScanPagePdf(float widthPoints, float heightPoints, const QByteArray& jpeg, bool marked, int turn = 0)
{
    HPDF_Doc doc = HPDF_New(HpdfError, nullptr);
    HPDF_Image image = HPDF_LoadJpegImageFromMem(doc, reinterpret_cast<const HPDF_BYTE*>(jpeg.constData()), HPDF_UINT(jpeg.size()));
    HPDF_Page page = HPDF_AddPage(doc);
    HPDF_Page_SetWidth(page, widthPoints);
    HPDF_Page_SetHeight(page, heightPoints);
    if (turn != 0)
        HPDF_Page_SetRotate(page, HPDF_UINT16(turn));
    HPDF_Page_DrawImage(page, image, 0, 0, widthPoints, heightPoints);
    if (marked) {
        HPDF_Page_MoveTo(page, 10, 10);
        HPDF_Page_LineTo(page, 100, 100);
        HPDF_Page_Stroke(page);
    }
    const std::string bytes = testsupport::SavedPdf(doc);
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

}  // namespace

// A page is drawn at no more pixels than its pictures hold: a scan at its own resolution (its
// pixels exactly where they are square), never finer than asked nor coarser than 72 dpi; any other
// page at the resolution asked.
TEST(PageRaster, AScanIsDrawnAtItsOwnResolutionNoFinerThanAsked)
{
    struct Case {
        const char* name;
        double width, height, dpi;
        QSize picture;
        QSize size;
        int declared;
        QSizeF extent = {};
    };
    const Case cases[] = {
        {"no scan", 595, 842, 300, {}, {2479, 3508}, 300},
        {"scan at 96 dpi", 930, 1315.5, 300, {1240, 1754}, {1240, 1754}, 96},
        {"scan at 72 dpi", 1240, 1754, 300, {1240, 1754}, {1240, 1754}, 72},
        {"scan at 300 dpi, fractional points", 595.2, 842, 300, {2480, 3508}, {2480, 3508}, 300},
        {"scan at 600 dpi", 595, 842, 300, {4958, 7016}, {2479, 3508}, 300},
        {"scan at 600 dpi printed at 600", 595, 842, 600, {4958, 7016}, {4958, 7016}, 600},
        {"scan at 96 dpi printed at 150", 930, 1315.5, 150, {1240, 1754}, {1240, 1754}, 96},
        {"scan at 96 dpi drawn at 50", 930, 1315.5, 50, {1240, 1754}, {645, 913}, 50},
        {"fax of oblong pixels", 612, 792, 300, {1728, 1100}, {1725, 2233}, 203},
        {"a few pixels stretched", 595, 842, 300, {10, 14}, {595, 842}, 72},
        // cairo snaps a scan to its own grid, a fraction of a pixel inside the page's edges.
        {"scan at 96 dpi a little inside its page", 930, 1315.5, 300, {1240, 1754}, {1240, 1755}, 96, {929.6467, 1315.0002}},
    };
    for (const Case& c : cases) {
        const CPdfPageRenderer::Raster raster = CPdfPageRenderer::PageRaster(c.width, c.height, c.dpi, c.picture, c.extent);
        EXPECT_EQ(raster.size, c.size) << c.name;
        EXPECT_EQ(raster.declaredDpi, c.declared) << c.name;
        // The page as a whole lands on the pixels drawn.
        EXPECT_NEAR(c.width * raster.dpiX / 72, raster.size.width(), 1.0) << c.name;
        EXPECT_NEAR(c.height * raster.dpiY / 72, raster.size.height(), 1.0) << c.name;
    }
}

// A scanned page drawn at its own pixels is its JPEG itself, declaring the scan's resolution, on
// every page size it is laid on (a page of fractional points, one sized at 96 dpi as writers lay a
// scan that declares none); a grey or turned scan is drawn at its pixels; a page with anything
// else on it is drawn at 300 dpi. Printed, each page is drawn the same.
TEST(PdfPageToImage, AScanIsDrawnAtItsOwnPixelsAndKeepsItsJpeg)
{
    const QString folder = testsupport::FreshFolder("pdf-scan");
    const QByteArray exact = testsupport::ScanJpeg(2479, 3508, 0);
    const QByteArray larger = testsupport::ScanJpeg(2480, 3508, 0);
    const QByteArray small = testsupport::ScanJpeg(1240, 1754, 0);
    struct Case { const char* name; float width, height; QByteArray jpeg; bool marked; int turn; bool kept; QSize size; int dpi; };
    const Case cases[] = {
        {"exact", 595, 842, exact, false, 0, true, {2479, 3508}, 300},
        {"marked", 595, 842, exact, true, 0, false, {2479, 3508}, 300},
        {"fractional", 595.2f, 842, larger, false, 0, true, {2480, 3508}, 300},
        {"no-density", 930, 1315.5f, small, false, 0, true, {1240, 1754}, 96},
        {"no-density-marked", 930, 1315.5f, small, true, 0, false, {3875, 5479}, 300},
        {"no-density-grey", 930, 1315.5f, testsupport::GreyJpeg(small), false, 0, false, {1240, 1754}, 96},
        {"no-density-turned", 930, 1315.5f, small, false, 90, false, {1754, 1240}, 96},
    };
    for (const Case& c : cases) {
        const QString pdf = WriteFile(folder + "/" + c.name + ".pdf", ScanPagePdf(c.width, c.height, c.jpeg, c.marked, c.turn));
        const QString out = folder + "/" + c.name + ".jpg";
        int count = 0;
        ASSERT_EQ(CPdfPageRenderer::PdfPageToImage(pdf, out, count, 1), 1) << c.name;
        EXPECT_EQ(count, 1) << c.name;
        EXPECT_TRUE(CPdfPageRenderer::PagePicturesWhole(pdf)) << c.name;
        const QByteArray written = testsupport::ReadAll(out);
        EXPECT_EQ(written == CEmbeddedPageJpeg::WithDensity(c.jpeg, c.size, c.dpi), c.kept) << c.name;
        CRawImage image;
        ASSERT_EQ(image.Load(out), 0) << c.name;
        EXPECT_EQ(QSize(image.GetWidth(), image.GetHeight()), c.size) << c.name;
        EXPECT_EQ(image.GetBitCount(), 24) << c.name;
        EXPECT_EQ(image.GetXDpi(), c.dpi) << c.name;
        CRawImage printed;
        ASSERT_EQ(CPdfPageRenderer::RenderPage(testsupport::ReadAll(pdf), 1, CPdfPageRenderer::kDpi, printed, count),
                  CPdfPageRenderer::Outcome::Rendered) << c.name;
        EXPECT_EQ(QSize(printed.GetWidth(), printed.GetHeight()), c.size) << c.name;
        EXPECT_EQ(printed.GetXDpi(), c.dpi) << c.name;
    }
}

// Every JPEG on a page is checked as any picture before the page is kept or drawn, whatever its
// resolution and colours: a cut scan, with or without its end marker put back, also a
// progressive one cut before a band's first scan, gives no page picture at all, and the document
// is not whole. The same scans whole, and one whose scanner put fill before its restart markers,
// give their page.
TEST(PdfPageToImage, APageWhoseJpegIsCutGivesNoPicture)
{
    const QString folder = testsupport::FreshFolder("pdf-cut-scan");
    const QByteArray scan = testsupport::ScanJpeg(2479, 3508, 0);
    const QByteArray scan200 = testsupport::ScanJpeg(1654, 2339, 0);
    const QByteArray grey = testsupport::GreyJpeg(scan);
    const QByteArray grey200 = testsupport::GreyJpeg(scan200);
    const QByteArray endMarker("\xFF\xD9", 2);
    const auto half = [](const QByteArray& jpeg) { return jpeg.left(jpeg.size() / 2); };
    const QByteArray oneScan = testsupport::ProgressiveJpegCutAfterScans(scan, 1);
    ASSERT_FALSE(oneScan.isEmpty());
    const QByteArray padded = testsupport::JpegWithFillBeforeRestarts(testsupport::JpegWithRestarts(scan), QByteArray(4, '\0'));
    struct Case {
        const char* name;
        QByteArray jpeg;
        bool whole;
    };
    for (const Case& c : {Case{"300dpi", scan, true}, Case{"300dpi-restart-fill", padded, true}, Case{"200dpi", scan200, true},
                          Case{"grey", grey, true}, Case{"grey-200dpi", grey200, true}, Case{"300dpi-half", half(scan), false},
                          Case{"300dpi-half-end-marker", half(scan) + endMarker, false}, Case{"300dpi-one-scan", oneScan, false},
                          Case{"200dpi-half-end-marker", half(scan200) + endMarker, false},
                          Case{"grey-half-end-marker", half(grey) + endMarker, false},
                          Case{"grey-200dpi-half", half(grey200), false}}) {
        SCOPED_TRACE(c.name);
        const QString pdf = WriteFile(folder + "/" + c.name + ".pdf", ScanPagePdf(595, 842, c.jpeg, false));
        const QString out = folder + "/" + c.name + ".jpg";
        int count = -1;
        EXPECT_EQ(CPdfPageRenderer::PdfPageToImage(pdf, out, count, 1), c.whole ? 1 : 0);
        EXPECT_EQ(count, c.whole ? 1 : -1);
        EXPECT_EQ(QFile::exists(out), c.whole);
        EXPECT_EQ(CPdfPageRenderer::PagePicturesWhole(pdf), c.whole);
        EXPECT_EQ(DocumentFileCheck::Opens(pdf), c.whole);
    }
}

TEST(PdfPageToImage, JpegDensityIsWrittenOrAdded)
{
    const QByteArray jpeg = testsupport::ScanJpeg(64, 32, 0);
    const QByteArray dense = CEmbeddedPageJpeg::WithDensity(jpeg, {64, 32}, 300);
    ASSERT_FALSE(dense.isEmpty());
    EXPECT_EQ(dense.size(), jpeg.size());
    EXPECT_EQ(dense.mid(6, 5), QByteArray("JFIF", 5));
    EXPECT_EQ(dense.mid(13, 5), QByteArray("\x01\x01\x2c\x01\x2c", 5));
    // Without a JFIF marker one is added after the start of the picture.
    QByteArray bare = jpeg;
    const int app0Length = (uchar(jpeg[4]) << 8) | uchar(jpeg[5]);
    bare.remove(2, 2 + app0Length);
    const QByteArray added = CEmbeddedPageJpeg::WithDensity(bare, {64, 32}, 300);
    ASSERT_EQ(added.size(), bare.size() + 18);
    EXPECT_EQ(added.mid(6, 5), QByteArray("JFIF", 5));
    EXPECT_EQ(added.mid(13, 5), QByteArray("\x01\x01\x2c\x01\x2c", 5));
    // Another size, or not a JPEG at all: nothing.
    EXPECT_TRUE(CEmbeddedPageJpeg::WithDensity(jpeg, {65, 32}, 300).isEmpty());
    EXPECT_TRUE(CEmbeddedPageJpeg::WithDensity("not a picture", {64, 32}, 300).isEmpty());
}

// A page whose picture cannot be written is no page: both roads, the rendered page and the
// scanned page kept as its JPEG, answer the failure and leave the page count alone.
TEST(PdfPageToImage, APageThatCannotBeWrittenIsNotReportedAsWritten)
{
    const QString folder = testsupport::FreshFolder("pdf-unwritable");
    const QString drawn = WriteFile(folder + "/drawn.pdf", MinimalPdf("0 0 200 100", "0 0 0 rg 20 20 100 50 re f"));
    const QString scanned = WriteFile(folder + "/scanned.pdf", ScanPagePdf(595, 842, testsupport::ScanJpeg(2479, 3508, 0), false));
    const QString removed = testsupport::FreshFolder("pdf-unwritable-removed");
    ASSERT_TRUE(QDir(removed).removeRecursively());
    const QString notAFolder = WriteFile(folder + "/plain-file", "x");
    for (const QString& pdf : {drawn, scanned}) {
        for (const QString& out : {removed + "/page.jpg", notAFolder + "/page.jpg"}) {
            SCOPED_TRACE((pdf + " -> " + out).toStdString());
            int count = -1;
            EXPECT_EQ(CPdfPageRenderer::PdfPageToImage(pdf, out, count, 1), 0);
            EXPECT_EQ(count, -1);
            EXPECT_FALSE(QFile::exists(out));
        }
    }
}

TEST(RenderPage, UnreadableDocumentsMissingPagesAndOversizedPages)
{
    const QString folder = testsupport::FreshFolder("pdf-render-refusals");
    struct Case { const char* name; QByteArray bytes; int page; CPdfPageRenderer::Outcome outcome; int count; };
    using Outcome = CPdfPageRenderer::Outcome;
    const Case cases[] = {
        {"nothing", {}, 1, Outcome::NoPage, 0},
        {"text", "just some text, no PDF at all", 1, Outcome::NoPage, 0},
        {"damaged", "%PDF-1.4\n1 0 obj << /Type /Cat", 1, Outcome::NoPage, 0},
        {"locked", testsupport::ReadAll(LockedPdf(folder + "/locked.pdf")), 1, Outcome::NoPage, 0},
        {"page zero asks the count", MinimalPdf("0 0 100 100", {}, 3), 0, Outcome::NoPage, 3},
        {"page past the end", MinimalPdf("0 0 100 100"), 2, Outcome::NoPage, 1},
        // 200 inches square: 60000 pixels a side at 300 dpi.
        {"oversized", MinimalPdf("0 0 14400 14400"), 1, Outcome::TooLarge, -1},
        {"drawn", MinimalPdf("0 0 72 36", "0 0 0 rg 0 0 36 36 re f"), 1, Outcome::Rendered, 1},
    };
    for (const Case& c : cases) {
        CRawImage picture;
        ASSERT_EQ(picture.Create(3, 3, 24, 300), 1);
        int count = -1;
        EXPECT_EQ(CPdfPageRenderer::RenderPage(c.bytes, c.page, CPdfPageRenderer::kDpi, picture, count), c.outcome) << c.name;
        EXPECT_EQ(count, c.count) << c.name;
        if (c.outcome != Outcome::Rendered)
            continue;
        ASSERT_EQ(QSize(picture.GetWidth(), picture.GetHeight()), QSize(300, 150)) << c.name;
        EXPECT_EQ(picture.GetBitCount(), 24);
        EXPECT_EQ(picture.GetXDpi(), 300);
        const uchar* ink = picture.GetRow(100) + 3 * 20;
        const uchar* paper = picture.GetRow(100) + 3 * 280;
        EXPECT_EQ(QColor(ink[2], ink[1], ink[0]), QColor(0, 0, 0));
        EXPECT_EQ(QColor(paper[2], paper[1], paper[0]), QColor(255, 255, 255));
    }
}

namespace {

// The page as the Qt binding draws it on white paper (anti-aliased text and lines), as blue, green
// and red rows: the picture RenderPage gave when it drew through the binding.
QImage DrawnWholeByTheBinding(const QByteArray& pdf, int page, double dpi)
{
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(pdf);
    if (!document)
        return {};
    document->setPaperColor(Qt::white);
    document->setRenderHint(Poppler::Document::Antialiasing, true);
    document->setRenderHint(Poppler::Document::TextAntialiasing, true);
    const std::unique_ptr<Poppler::Page> found = document->page(page - 1);
    if (!found)
        return {};
    const QSize size = CPdfPageRenderer::PixelSize(found->pageSizeF().width(), found->pageSizeF().height(), dpi);
    return found->renderToImage(dpi, dpi, 0, 0, size.width(), size.height()).convertToFormat(QImage::Format_BGR888);
}

// A bill page as the program prints one (a heading, shaded bands, a grid of rules and a line of
// text in every cell), and a page of text of several sizes, thin and slanted rules, see-through
// shapes and a picture, at whole and fractional points.
QByteArray BillAndBandEdgePdf(const QString& path)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    QPainter painter(&writer);
    QFont title("宋体");
    title.setPixelSize(20);
    QFont body("宋体");
    body.setPixelSize(9);
    painter.setFont(title);
    painter.drawText(220, 50, QStringLiteral("费用报销单"));
    painter.setFont(body);
    for (int row = 0; row < 36; row += 4)
        painter.fillRect(QRect(40, 90 + row * 18, 515, 18), QColor(235, 240, 250));
    painter.setPen(QPen(Qt::black, 0.6));
    for (int row = 0; row <= 36; ++row)
        painter.drawLine(40, 90 + row * 18, 555, 90 + row * 18);
    for (const int x : {40, 140, 260, 340, 420, 480, 555})
        painter.drawLine(x, 90, x, 90 + 36 * 18);
    for (int row = 0; row < 36; ++row)
        painter.drawText(144, 90 + row * 18 + 13, QStringLiteral("差旅费-交通 第%1项 %2").arg(row + 1).arg(100 + row * 7.25, 0, 'f', 2));

    writer.newPage();
    QImage scan(40, 700, QImage::Format_RGB32);
    for (int y = 0; y < scan.height(); ++y)
        for (int x = 0; x < scan.width(); ++x)
            scan.setPixel(x, y, qRgb(x * 6, (y * 3) % 256, 128));
    painter.drawImage(QRectF(500, 30.5, 60, 790), scan);
    for (int inch = 1; inch <= 11; ++inch) {
        const double edge = 72.0 * inch;
        for (int size = 6; size <= 30; size += 8) {
            QFont font("宋体");
            font.setPixelSize(size);
            painter.setFont(font);
            // Baselines a little below the edge, on it and a fraction of a point off it.
            painter.drawText(QPointF(20 + size * 14, edge + size / 3.0 + 0.37 * (size % 3)), QStringLiteral("报销Ag%1").arg(inch));
        }
        painter.setPen(QPen(Qt::darkRed, 0.5 + 0.25 * (inch % 3)));
        painter.drawLine(QPointF(20, edge), QPointF(480, edge));
        painter.drawLine(QPointF(20, edge - 0.1), QPointF(480, edge + 3.3));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(30, 120, 200, 160));
        painter.drawEllipse(QPointF(440, edge), 12.3, 7.9);
        painter.setBrush(Qt::NoBrush);
    }
    painter.end();
    return testsupport::ReadAll(path);
}

}  // namespace

// The page is drawn by Poppler's renderer into the picture's own memory; the picture must be the
// one the Qt binding draws, byte for byte, at the resolutions a printer asks for (up to the
// viewer's 300 dpi, which no road passes), on an upright and on a turned page, with the row
// padding cleared.
TEST(RenderPage, PictureIsThePageAsTheQtBindingDrawsIt)
{
    const QString folder = testsupport::FreshFolder("pdf-render-binding");
    const QByteArray pages = BillAndBandEdgePdf(folder + "/bill.pdf");
    const QByteArray turned = MinimalPdf("0 0 842 595",
                                         "BT /F1 17 Tf 40 500 Td (A turned page of text) Tj ET "
                                         "0.2 0.5 0.1 rg 100 80 300.3 20.7 re f 0 0 1 RG 0.8 w 30 30 m 800 560 l S",
                                         1, "/Rotate 90 /Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>");
    const QString invoicePath = folder + "/invoice.pdf";
    testsupport::WriteInvoiceTextPdf(
        invoicePath, 1, [](int, int line) { return QString("%1 增值税专用发票 金额 税额 Invoice line").arg(line); },
        [](QPainter& painter, int) {
            QImage scan(620, 877, QImage::Format_RGB32);
            for (int y = 0; y < scan.height(); ++y)
                for (int x = 0; x < scan.width(); ++x)
                    scan.setPixel(x, y, qRgb(200 + x % 50, 210 + (x + y) % 40, 190 + y % 60));
            painter.drawImage(QRect(0, 0, 595, 842), scan);
        });
    const QByteArray invoice = testsupport::ReadAll(invoicePath);
    const QByteArray frame = MinimalPdf("0 0 300 300", "0.5 0.2 0.1 rg 10 10 m 290 10 l 290 290 l 10 290 l h 12.3 12.7 m 12.3 287.1 l "
                                                       "287.9 287.1 l 287.9 12.7 l h 30 148 m 270 150 l 270 152 l 30 151 l h f");
    struct Case { const char* name; const QByteArray& pdf; int page; double dpi; };
    const Case cases[] = {
        {"text over a picture", invoice, 1, 300}, {"frame", frame, 1, 300}, {"frame", frame, 1, 72},
        {"bill", pages, 1, 300}, {"shapes", pages, 2, 300}, {"shapes", pages, 2, 299},
        {"shapes", pages, 2, 203}, {"shapes", pages, 2, 150}, {"turned", turned, 1, 300}, {"turned", turned, 1, 299},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(int(c.dpi)) + " dpi");
        const QImage whole = DrawnWholeByTheBinding(c.pdf, c.page, c.dpi);
        ASSERT_FALSE(whole.isNull());
        CRawImage picture;
        int count = 0;
        ASSERT_EQ(CPdfPageRenderer::RenderPage(c.pdf, c.page, c.dpi, picture, count), CPdfPageRenderer::Outcome::Rendered);
        ASSERT_EQ(QSize(picture.GetWidth(), picture.GetHeight()), whole.size());
        EXPECT_EQ(picture.GetXDpi(), int(c.dpi));
        const qint64 pixelBytes = qint64(whole.width()) * 3;
        int rowsDiffering = 0, firstDiffering = -1;
        for (int y = 0; y < whole.height(); ++y) {
            const uchar* row = picture.GetRow(y);
            if (std::memcmp(row, whole.constScanLine(y), size_t(pixelBytes)) != 0 && rowsDiffering++ == 0)
                firstDiffering = y;
            for (qint64 i = pixelBytes; i < picture.GetRowBytes(); ++i)
                ASSERT_EQ(row[i], 0) << "padding of row " << y;
        }
        EXPECT_EQ(rowsDiffering, 0) << "first at row " << firstDiffering;
    }
}
