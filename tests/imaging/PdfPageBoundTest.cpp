// Every PDF page is drawn or refused within the bound of drawing the program sets for any page,
// on every road that takes one: the capture's document check, the page picture the viewer and
// the exports are given, and the page a bill's PDF is printed from. Small costly pages are run in
// a child process, so that one that still draws for minutes fails the test instead of hanging it.

#include "imaging/CPdfPageRenderer.h"
#include "imaging/CRawImage.h"
#include "imaging/DocumentFileCheck.h"
#include "support/CostlyPdfPages.h"
#include "support/FileBytes.h"
#include "support/InvoiceTextPdf.h"
#include "support/ScannedPagePdf.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"
#include "support/Waits.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using testsupport::Flated;

constexpr char kCostlyFolder[] = "TALVORIUM_COSTLY_PAGES_FOLDER";

const char* OutcomeName(CPdfPageRenderer::Outcome outcome)
{
    switch (outcome) {
    case CPdfPageRenderer::Outcome::Rendered: return "drawn";
    case CPdfPageRenderer::Outcome::NoPage: return "no-page";
    case CPdfPageRenderer::Outcome::Failed: return "failed";
    case CPdfPageRenderer::Outcome::TooComplex: return "too-complex";
    case CPdfPageRenderer::Outcome::Damaged: return "damaged";
    }
    return "?";
}

// What each road says of one PDF: the capture's check, the page picture (viewer, exports) and
// the printed page, which is drawn without the check.
QByteArray RoadsSay(const QString& pdf)
{
    bool tooComplex = false;
    const bool whole = CPdfPageRenderer::PagePicturesWhole(pdf, &tooComplex);
    const QByteArray check = DocumentFileCheck::Opens(pdf) ? "taken" : tooComplex ? "too-complex" : whole ? "?" : "damaged";
    int count = -1;
    CPdfPageRenderer::Outcome why = CPdfPageRenderer::Outcome::Failed;
    QFile::remove(pdf + ".jpg");
    CPdfPageRenderer::PdfPageToImage(pdf, pdf + ".jpg", count, 1, {}, &why);
    CRawImage printed;
    count = -1;
    const CPdfPageRenderer::Outcome print = CPdfPageRenderer::RenderPage(testsupport::ReadAll(pdf), 1, 300, printed, count);
    return "capture " + check + ", page " + OutcomeName(why) + ", print " + OutcomeName(print);
}

struct Costly {
    const char* name;
    QByteArray pdf;
};

std::vector<Costly> CostlyPages()
{
    using namespace testsupport;
    return {
        {"fills-1e3", PageFillsPdf(3)},
        {"fills-1e5", PageFillsPdf(5)},
        {"stretched-pixel-1e5", StretchedPixelPdf(5)},
        {"type3-fills-1e5", Type3FillsPdf(5)},
        {"tiles-0.1pt", TinyTilesPdf("0.1")},
        {"tiles-0.01pt", TinyTilesPdf("0.01")},
        {"few-operator-form-1e7", FewOperatorFormsPdf(8)},
    };
}

}  // namespace

// Run only as the child of the test below.
TEST(PdfPageBoundChild, AnswersEachCostlyPage)
{
    const QString folder = qEnvironmentVariable(kCostlyFolder);
    if (folder.isEmpty())
        GTEST_SKIP() << "runs as a child of ACostlyPageIsRefusedAsTooComplexOnEveryRoad";
    for (const Costly& page : CostlyPages()) {
        std::printf("said %s: %s\n", page.name, RoadsSay(folder + "/" + page.name + ".pdf").constData());
        std::fflush(stdout);
    }
}

// Each page is at most a few KB and would draw for minutes to hours: every road refuses it as too
// complex to show, the print road too, which draws without the check.
TEST(PdfPageBound, ACostlyPageIsRefusedAsTooComplexOnEveryRoad)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("costly-pages"));
    QByteArray expected;
    for (const Costly& page : CostlyPages()) {
        EXPECT_LT(page.pdf.size(), 4096) << page.name;
        ASSERT_TRUE(testsupport::WriteWhole(folder + "/" + page.name + ".pdf", page.pdf));
        expected += QByteArray(page.name) + ": capture too-complex, page too-complex, print too-complex\n";
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kCostlyFolder), folder);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=PdfPageBoundChild.AnswersEachCostlyPage")});
    ASSERT_TRUE(child.waitForStarted());
    const bool ended = child.waitForFinished(testsupport::kPatientMs);
    if (!ended)
        child.kill(), child.waitForFinished();
    QByteArray said;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n'))
        if (line.startsWith("said "))
            said += line.mid(5) + '\n';
    EXPECT_TRUE(ended) << "still drawing after " << testsupport::kPatientMs / 1000 << " s";
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << child.readAllStandardError().right(400).constData();
    EXPECT_EQ(said, expected);
}

// A picture drawn inside a Type 3 glyph is checked as a page's picture is: cut in half it is
// refused as damaged, whole it is taken and drawn.
TEST(PdfPageBound, APictureInsideAType3GlyphIsCheckedAsAPagePictureIs)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("type3-picture"));
    QByteArray rows;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64 * 3; ++x)
            rows += char((x * 7 + y * 13) & 0xff);
    const QByteArray data = Flated(rows);
    const QByteArray entries = "/Width 64 /Height 64 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode";
    const QString whole = folder + "/whole.pdf", cut = folder + "/cut.pdf";
    ASSERT_TRUE(testsupport::WriteWhole(whole, testsupport::Type3PicturePdf(entries, data)));
    ASSERT_TRUE(testsupport::WriteWhole(cut, testsupport::Type3PicturePdf(entries, data.left(data.size() / 2))));
    EXPECT_EQ(RoadsSay(whole), "capture taken, page drawn, print drawn");
    const QByteArray cutSaid = RoadsSay(cut);
    EXPECT_TRUE(cutSaid.startsWith("capture damaged, page damaged, print ")) << cutSaid.constData();
}

// Pages from several writers (Qt's PDF writer, libharu, img2pdf, and cairo rewriting each;
// LibreOffice, Ghostscript's pdfwrite, a dense vector drawing and a page of many transparency
// groups, kept in tests/data/real-pages with the script that made them) are drawn on every road,
// the bound taking none of them for too complex.
TEST(PdfPageBound, RealPagesFromSeveralWritersAreStillDrawn)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("bound-real-pages"));
    testsupport::WriteInvoiceTextPdf(folder + "/qt-invoice.pdf", 1, [](int, int line) {
        return QStringLiteral("增值税电子普通发票 第%1行 货物或应税劳务、服务名称 规格型号 单位 数量 单价 金额 税率 税额").arg(line);
    });
    const std::string scan = testsupport::ScannedPagesPdf(1);
    ASSERT_TRUE(testsupport::WriteWhole(folder + "/haru-scan.pdf", QByteArray(scan.data(), qsizetype(scan.size()))));
    const QByteArray jpeg = testsupport::ScanJpeg(2479, 3508, 0);
    ASSERT_TRUE(testsupport::WriteWhole(folder + "/scan.jpg", jpeg));
    QStringList pdfs = {folder + "/qt-invoice.pdf", folder + "/haru-scan.pdf"};
    if (QProcess::execute(QStringLiteral("/usr/bin/python3"), {"-m", "img2pdf", "-o", folder + "/img2pdf-scan.pdf", folder + "/scan.jpg"}) == 0)
        pdfs << folder + "/img2pdf-scan.pdf";
    else
        ADD_FAILURE() << "python3-img2pdf writes a PDF";
    for (const QString& pdf : QStringList(pdfs)) {
        const QString rewritten = pdf.chopped(4) + "-cairo.pdf";
        ASSERT_EQ(QProcess::execute(QStringLiteral("pdftocairo"), {"-pdf", pdf, rewritten}), 0) << "pdftocairo rewrites " << pdf.toStdString();
        pdfs << rewritten;
    }
    const QString kept = testpaths::SourceDir() + QStringLiteral("/tests/data/real-pages/");
    for (const char* name : {"libreoffice.pdf", "ghostscript.pdf", "dense-vectors.pdf", "transparency.pdf"}) {
        ASSERT_TRUE(QFile::exists(kept + name)) << name;
        pdfs << kept + name;
    }
    for (const QString& pdf : pdfs)
        EXPECT_EQ(RoadsSay(pdf), "capture taken, page drawn, print drawn") << pdf.toStdString();
}
