// Every PDF page is drawn or refused within the bound of drawing the program sets for any page,
// on every road that takes one: the capture's document check (also 关联附件's), the page picture
// the viewer, 发票详情 and the exports are given, and the page a bill's PDF is printed from, after
// its own check. Pages are run in a child process pinned to one core shared with a busy loop, as
// on a crowded machine: the helper's CPU time, not the wall clock, decides, so the verdicts are
// the same there, and a page that still draws for minutes fails the test instead of hanging it.

#include "imaging/CEmbeddedPageJpeg.h"
#include "imaging/CPdfPageRenderer.h"
#include "imaging/CRawImage.h"
#include "imaging/DocumentFileCheck.h"
#include "imaging/ImageFetcher.h"
#include "imaging/PdfPageChild.h"
#include "support/CostlyPdfPages.h"
#include "support/CrowdedCore.h"
#include "support/FakePageHelper.h"
#include "support/FileBytes.h"
#include "support/InvoiceTextPdf.h"
#include "support/OpenEndedPdfPages.h"
#include "support/ScannedPagePdf.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"
#include "support/Waits.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <future>
#include <optional>
#include <thread>
#include <sys/resource.h>

namespace {

using testsupport::Flated;
using Outcome = CPdfPageRenderer::Outcome;

constexpr char kPagesVariable[] = "TALVORIUM_BOUND_PAGES";
constexpr char kShortBudgetsVariable[] = "TALVORIUM_BOUND_SHORT_BUDGETS";
constexpr char kCaptureOnlyVariable[] = "TALVORIUM_BOUND_CAPTURE_ONLY";

const char* OutcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Rendered: return "drawn";
    case Outcome::NoPage: return "no-page";
    case Outcome::Failed: return "not-drawn";
    case Outcome::TooComplex: return "too-complex";
    case Outcome::Damaged: return "damaged";
    case Outcome::TooLarge: return "too-large";
    }
    return "?";
}

const char* VerdictName(DocumentFileCheck::Verdict verdict)
{
    using Verdict = DocumentFileCheck::Verdict;
    switch (verdict) {
    case Verdict::Opens: return "taken";
    case Verdict::NotOpened: return "not-opened";
    case Verdict::Damaged: return "damaged";
    case Verdict::TooComplex: return "too-complex";
    case Verdict::NotAPicture: return "not-a-picture";
    case Verdict::TooLarge: return "too-large";
    case Verdict::NotDrawn: return "not-drawn";
    case Verdict::TooManyPages: return "too-many-pages";
    case Verdict::NoMemory: return "no-memory";
    }
    return "?";
}

// The CPU time of this process's helpers that have ended and been reaped.
qint64 EndedHelpersCpuMs()
{
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

// What each road says of one PDF: the capture's check, the page picture (viewer, 发票详情,
// exports) and the print, which checks the pictures and the budget of every page with one helper
// (without drawing) and then draws the page. cpuMs gets the helpers' CPU time of each road.
// captureOnly: the capture's check alone, the other roads said as "-".
QByteArray RoadsSay(const QString& pdf, qint64 cpuMs[3] = nullptr, bool captureOnly = false)
{
    qint64 unused[3];
    qint64* cpu = cpuMs ? cpuMs : unused;
    qint64 before = EndedHelpersCpuMs();
    const QByteArray check = VerdictName(DocumentFileCheck::Judge(pdf));
    cpu[0] = EndedHelpersCpuMs() - before;
    if (captureOnly) {
        cpu[1] = cpu[2] = 0;
        return "capture " + check + ", page -, print -";
    }

    before = EndedHelpersCpuMs();
    int count = -1;
    Outcome why = Outcome::Failed;
    const QString picture = testsupport::FreshFolder(QStringLiteral("bound-picture")) + "/page.jpg";
    CPdfPageRenderer::PdfPageToImage(pdf, picture, count, 1, {}, &why);
    cpu[1] = EndedHelpersCpuMs() - before;

    before = EndedHelpersCpuMs();
    Outcome print = Outcome::NoPage;
    {
        PdfPageChild drawing;
        if (!drawing.OpensWithPages(pdf))
            print = drawing.LastRefused() ? Outcome::TooComplex : drawing.LastLost() ? Outcome::Failed : Outcome::NoPage;
        else if (drawing.PagePicturesWhole(pdf, &print)) {
            CRawImage printed;
            count = -1;
            print = drawing.RenderPage(testsupport::ReadAll(pdf), 1, CPdfPageRenderer::kDpi, printed, count);
        }
    }
    cpu[2] = EndedHelpersCpuMs() - before;
    return "capture " + check + ", page " + OutcomeName(why) + ", print " + OutcomeName(print);
}

// The roads of each PDF as the child below says them, run pinned to one core beside a busy loop;
// with shortBudgets at the tests' short budgets, else at the program's own. Each line "said NAME:
// ROADS", and "cpu NAME: CAPTURE PAGE PRINT" in milliseconds of the helpers' CPU time.
// A child for each PDF, each given the suite's patient bound: the core may be shared with more
// than the busy loop (the other tests of the bound pin theirs to the same core, and a crowded
// machine takes its share too), and the PDFs' CPU times together would then run past one bound.
std::string RoadsSayOnACrowdedCore(const QStringList& pdfs, bool shortBudgets, QByteArray* cpu = nullptr, bool captureOnly = false)
{
    testsupport::CrowdedCore& core = testsupport::CrowdedCore::Shared();
    EXPECT_TRUE(core.Crowded());
    QByteArray said;
    for (const QString& pdf : pdfs) {
        QProcessEnvironment added;
        added.insert(QLatin1String(kPagesVariable), pdf);
        if (shortBudgets)
            added.insert(QLatin1String(kShortBudgetsVariable), QStringLiteral("1"));
        if (captureOnly)
            added.insert(QLatin1String(kCaptureOnlyVariable), QStringLiteral("1"));
        const testsupport::CrowdedCore::Run run = core.RunPinned(QStringLiteral("PdfPageBoundChild.SaysWhatEachRoadDoes"), added);
        EXPECT_TRUE(run.ended) << pdf.toStdString() << " still drawing after " << testsupport::kPatientMs / 1000 << " s";
        EXPECT_TRUE(run.normal) << run.err.right(400).constData();
        for (const QByteArray& line : run.out.split('\n')) {
            if (line.startsWith("said "))
                said += line.mid(5) + '\n';
            else if (line.startsWith("cpu ") && cpu)
                *cpu += line.mid(4) + '\n';
        }
        // The helpers' CPU time of each road, for the record.
        std::printf("%s", run.out.constData());
    }
    return said.toStdString();
}

// Each line "NAME: CAPTURE PAGE PRINT" of cpu within most (milliseconds of the helpers' CPU time).
void ExpectEachRoadWithin(const QByteArray& cpu, const qint64 most[3])
{
    for (const QByteArray& line : cpu.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() != 4)
            continue;
        for (int road = 0; road < 3; ++road)
            EXPECT_LE(fields[road + 1].toLongLong(), most[road]) << line.constData() << " road " << road;
    }
}

// The pages tests/data/heavy-pages' script writes (below).
QStringList HeavyPages(const QString& folder, const QStringList& arguments, const QStringList& names, bool rewritten = true);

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
        {"zigzag-fill-1e5", ZigzagPathPdf(100'000, "f")},
        {"zigzag-stroke-1e5", ZigzagPathPdf(100'000, "2 w S")},
        {"zigzag-clip-1e4", ZigzagPathPdf(10'000, "W n")},
    };
}

}  // namespace

// Run only as the child of the tests below.
TEST(PdfPageBoundChild, SaysWhatEachRoadDoes)
{
    const QString pdfs = qEnvironmentVariable(kPagesVariable);
    if (pdfs.isEmpty())
        GTEST_SKIP() << "runs as a child of the tests of the bound on a crowded core";
    std::optional<testsupport::ScopedPageBounds> bounds;
    if (qEnvironmentVariableIsSet(kShortBudgetsVariable))
        bounds.emplace(testsupport::ShortPageBudgets());
    for (const QString& pdf : pdfs.split(u'\n')) {
        qint64 cpu[3] = {};
        const QByteArray said = RoadsSay(pdf, cpu, qEnvironmentVariableIsSet(kCaptureOnlyVariable));
        const QByteArray name = QFileInfo(pdf).completeBaseName().toUtf8();
        std::printf("said %s: %s\ncpu %s: %lld %lld %lld\n", name.constData(), said.constData(), name.constData(), cpu[0], cpu[1], cpu[2]);
        std::fflush(stdout);
    }
}

// Each page is at most a few KB and would draw for minutes to hours: every road refuses each as
// too complex to show within its CPU time (the print too, which draws without the capture's
// check), on one core shared with a busy loop. The document of 10^5 pages would be checked for
// minutes, past the document's CPU time: the capture's check refuses it as a document of too
// many pages once its first pages foretell that the rest cannot fit, and the print's walk of
// every page past that time, as a bill too costly to print; its first page is a page like any
// other, drawn for the picture.
TEST(PdfPageBound, ACostlyPageIsRefusedAsTooComplexOnEveryRoad)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("costly-pages"));
    QStringList pdfs;
    QByteArray expected;
    for (const Costly& page : CostlyPages()) {
        EXPECT_LT(page.pdf.size(), 4096) << page.name;
        ASSERT_TRUE(testsupport::WriteWhole(folder + "/" + page.name + ".pdf", page.pdf));
        pdfs << folder + "/" + page.name + ".pdf";
    }
    pdfs << testsupport::OpenEndedPdfPages() << testsupport::ObjectStreamBombPdf();
    for (const QString& pdf : pdfs)
        expected += QFileInfo(pdf).completeBaseName().toUtf8() + ": capture too-complex, page too-complex, print too-complex\n";
    pdfs << testsupport::TooManyPagesPdf(folder);
    expected += "pages-1e5: capture too-many-pages, page drawn, print too-complex\n";
    QByteArray cpu;
    EXPECT_EQ(RoadsSayOnACrowdedCore(pdfs, true, &cpu), expected.toStdString());
    // Within the budgets: a road's requests each end at their CPU time, the helper's start
    // besides.
    const PdfPageChild::Bounds budgets = testsupport::ShortPageBudgets();
    const qint64 slack = 1000;
    const qint64 most[3] = {budgets.checkPageCpuMs + budgets.checkDocumentCpuMs + slack, budgets.drawPageCpuMs + slack,
                            budgets.checkPageCpuMs + budgets.checkDocumentCpuMs + budgets.drawPageCpuMs + slack};
    ExpectEachRoadWithin(cpu, most);
}

// The words say what happened: a page larger than any picture drawn (a sound poster of 5 m) is
// too large on every road, not damaged; a helper killed from outside while it draws a costly page
// leaves the page not drawn on every road, not too complex, whatever the page.
TEST(PdfPageBound, EachRoadSaysWhetherAPageIsTooLargeOrItsHelperWasKilled)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("bound-words"));
    const QString poster = folder + "/poster.pdf";
    ASSERT_TRUE(testsupport::WriteWhole(poster, testsupport::PdfWithObjects({}, "<< >>", "0 0 1 rg 0 0 14173 14173 re f\n", 14173, 14173)));
    EXPECT_EQ(RoadsSay(poster), "capture too-large, page too-large, print too-large");

    // Budgets the page never reaches, checked and drawn for ever by its helpers: only the kill
    // ends them.
    const testsupport::ScopedPageBounds bounds({testsupport::kPatientMs, PdfPageChild::kAddressSpaceBytes, testsupport::kPatientMs,
                                                testsupport::kPatientMs, testsupport::kPatientMs});
    const testsupport::ScopedHelperPath drawingForEver(testsupport::FakeHelper(QStringLiteral("spins")));
    std::promise<void> done;
    std::future<void> drawn = done.get_future();
    std::thread killer([&drawn] {
        while (drawn.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
            for (const int helper : testsupport::PageHelpers())
                ::kill(helper, SIGKILL);
    });
    const QByteArray said = RoadsSay(testsupport::OpenEndedPdfPages()[1]);
    done.set_value();
    killer.join();
    EXPECT_EQ(said, "capture not-drawn, page not-drawn, print not-drawn");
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

// Pages from several writers (Qt's PDF writer, libharu, img2pdf at the scan's own odd page size,
// and cairo rewriting each; LibreOffice, Ghostscript's pdfwrite, a dense vector drawing and a page
// of many transparency groups, kept in tests/data/real-pages with the script that made them) are
// drawn on every road within the program's own budgets, on one core shared with a busy loop.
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
    // cairo's rewrite of the scan on its odd page draws as the scan does: not drawn twice.
    for (const QString& pdf : QStringList(pdfs).mid(0, 2)) {
        const QString rewritten = pdf.chopped(4) + "-cairo.pdf";
        ASSERT_EQ(QProcess::execute(QStringLiteral("pdftocairo"), {"-pdf", pdf, rewritten}), 0) << "pdftocairo rewrites " << pdf.toStdString();
        pdfs << rewritten;
    }
    const QString kept = testpaths::SourceDir() + QStringLiteral("/tests/data/real-pages/");
    for (const char* name : {"libreoffice.pdf", "ghostscript.pdf", "dense-vectors.pdf", "transparency.pdf"}) {
        ASSERT_TRUE(QFile::exists(kept + name)) << name;
        pdfs << kept + name;
    }
    QByteArray expected;
    for (const QString& pdf : pdfs)
        expected += QFileInfo(pdf).completeBaseName().toUtf8() + ": capture taken, page drawn, print drawn\n";
    EXPECT_EQ(RoadsSayOnACrowdedCore(pdfs, false), expected.toStdString());
}

namespace {

// The JPEG with its JFIF density made a bare aspect ratio (units 0, 1:1): a picture that declares
// no resolution, as many cameras and scanners write it.
QByteArray WithoutDensity(QByteArray jpeg)
{
    if (jpeg.size() < 20 || jpeg.mid(6, 5) != QByteArray("JFIF", 5))
        return {};
    jpeg[13] = 0;
    jpeg[14] = 0;
    jpeg[15] = 1;
    jpeg[16] = 0;
    jpeg[17] = 1;
    return jpeg;
}

}  // namespace

// img2pdf lays a scan whose JPEGs declare no resolution on pages of its pixels at 96 dpi (1240 x
// 1754 pixels on 930 x 1315.5 pt), and cairo's rewrite keeps them so: forty such pages are taken
// by the capture's check within the program's own budgets on one core shared with a busy loop,
// as the same pictures on A4 pages are, and every road draws a page at the scan's own pixels: the
// viewer's and the exports' picture of it is the scan's JPEG itself, declaring 96 dpi.
TEST(PdfPageBound, ADpiLessScanOfManyPagesIsTakenAndDrawnAtItsOwnPixels)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("bound-dpi-less-scan"));
    QStringList jpegs;
    QByteArray first;
    for (int page = 0; page < 40; ++page) {
        const QByteArray jpeg = WithoutDensity(testsupport::ScanJpeg(1240, 1754, page));
        ASSERT_FALSE(jpeg.isEmpty());
        if (page == 0)
            first = jpeg;
        jpegs << folder + QStringLiteral("/scan-%1.jpg").arg(page, 2, 10, QLatin1Char('0'));
        ASSERT_TRUE(testsupport::WriteWhole(jpegs.last(), jpeg));
    }
    const QString scan = folder + "/scan-40.pdf", cairo = folder + "/scan-40-cairo.pdf";
    ASSERT_EQ(QProcess::execute(QStringLiteral("/usr/bin/python3"), QStringList{"-m", "img2pdf", "-o", scan} + jpegs), 0)
        << "python3-img2pdf writes a PDF";
    ASSERT_EQ(QProcess::execute(QStringLiteral("pdftocairo"), {"-pdf", scan, cairo}), 0) << "pdftocairo rewrites the scan";

    for (const QString& pdf : {scan, cairo}) {
        SCOPED_TRACE(pdf.toStdString());
        const QString out = folder + "/" + QFileInfo(pdf).completeBaseName() + ".jpg";
        int count = 0;
        ASSERT_EQ(CPdfPageRenderer::PdfPageToImage(pdf, out, count, 1), 1);
        EXPECT_EQ(count, 40);
        // cairo lays the scan a fraction of a pixel inside the page: its page is a pixel taller.
        const QSize size = pdf == scan ? QSize(1240, 1754) : QSize(1240, 1755);
        CRawImage picture;
        ASSERT_EQ(picture.Load(out), 0);
        EXPECT_EQ(QSize(picture.GetWidth(), picture.GetHeight()), size);
        EXPECT_EQ(picture.GetXDpi(), 96);
        if (pdf == scan) {
            EXPECT_EQ(testsupport::ReadAll(out), CEmbeddedPageJpeg::WithDensity(first, size, 96));
        }
        CRawImage printed;
        ASSERT_EQ(CPdfPageRenderer::RenderPage(testsupport::ReadAll(pdf), 40, 600, printed, count), Outcome::Rendered);
        EXPECT_EQ(QSize(printed.GetWidth(), printed.GetHeight()), size);
    }
    EXPECT_EQ(RoadsSayOnACrowdedCore({scan, cairo}, false),
              "scan-40: capture taken, page drawn, print drawn\nscan-40-cairo: capture taken, page drawn, print drawn\n");
}

// The costly pages of tests/data are refused within a few seconds of the helpers' CPU time at the
// program's own budgets, on one core shared with a busy loop: each by the count of its drawing's
// work, before it is drawn, on every road (the clip of 10^5 segments is too complex before it is
// drawn, not too large where its drawing runs out of memory first), with one verdict whatever
// the load or the machine. (The object stream bomb costs its reading, before any page is drawn,
// which no count of drawing sees: the CPU time of a request refuses it, at the tests' short
// budgets in the test above.) A document of 10^6 tiny pages (10 MB) is refused by the capture as
// one of too many pages once it is opened: not even the cheapest pages of real documents that
// many could fit a document's check.
TEST(PdfPageBound, TheCostlyDocumentsAreRefusedWithinAFewSecondsAtTheProgramsOwnBudgets)
{
    const QStringList pdfs = testsupport::OpenEndedPdfPages();
    QByteArray expected;
    for (const QString& pdf : pdfs)
        expected += QFileInfo(pdf).completeBaseName().toUtf8() + ": capture too-complex, page too-complex, print too-complex\n";
    QByteArray cpu;
    EXPECT_EQ(RoadsSayOnACrowdedCore(pdfs, false, &cpu), expected.toStdString());
    // The walk of a page is cut short once past the count: a few seconds of a road's CPU time at
    // most, a helper's start and the opening of the document besides, far below a road's.
    const qint64 fewSeconds = 5000;
    const qint64 most[3] = {fewSeconds, fewSeconds, fewSeconds};
    ExpectEachRoadWithin(cpu, most);

    const QString folder = testsupport::FreshFolder(QStringLiteral("million-pages"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("/usr/bin/python3"),
                                {testpaths::SourceDir() + "/tests/data/costly-pages/make-costly-pages", "many", folder, "6"}),
              0);
    cpu.clear();
    EXPECT_EQ(RoadsSayOnACrowdedCore({folder + "/pages-1e6.pdf"}, false, &cpu, true),
              "pages-1e6: capture too-many-pages, page -, print -\n");
    const qint64 mostForMany[3] = {fewSeconds, 0, 0};
    ExpectEachRoadWithin(cpu, mostForMany);
}

// Long valid documents of common writers are taken by the capture's check at the program's own
// budgets, on one core shared with a busy loop, and drawn on every road: five dense drawing
// sheets followed by 95 text pages of Qt's (their first pages tell nothing of the rest's cost),
// and 200-page black-and-white (CCITT G4), grey and colour JPEG and Flate scans laid on their
// pages by img2pdf, each page taken as the picture it holds (kept in tests/data/long-scans as the
// script that writes them), and 40 A3 plans followed by 2,000 business cards (the pages left
// foretold at the cards' cost, not the plans').
TEST(PdfPageBound, LongValidDocumentsOfCommonWritersAreTaken)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("long-documents"));
    // Text pages of 30 lines, as a contract's are (the check of 95 pages of 90 lines takes 21 s).
    testsupport::WriteInvoiceTextPdf(folder + "/text-95.pdf", 95, [](int page, int line) {
        return line < 30 ? QStringLiteral("合同条款 第%1页 第%2行 甲乙双方就下列事项达成一致 货物名称 规格型号 单位 数量 单价 金额").arg(page).arg(line)
                         : QString();
    });
    const QString drawing = testpaths::SourceDir() + QStringLiteral("/tests/data/real-pages/dense-vectors.pdf");
    ASSERT_EQ(QProcess::execute(QStringLiteral("pdfunite"), {drawing, drawing, drawing, drawing, drawing, folder + "/text-95.pdf",
                                                            folder + "/drawings-and-text-100.pdf"}),
              0)
        << "pdfunite joins the documents";
    ASSERT_EQ(QProcess::execute(QStringLiteral("/usr/bin/python3"),
                                {testpaths::SourceDir() + "/tests/data/long-scans/make-long-scans", folder}),
              0)
        << "python3-pil and python3-img2pdf write the scans";
    QStringList pdfs = {folder + "/drawings-and-text-100.pdf"};
    for (const char* name : {"scan-bw-200", "scan-grey-200", "scan-colour-200", "scan-flate-200"})
        pdfs << folder + "/" + name + ".pdf";
    pdfs << HeavyPages(folder, {"drawings-then-cards", folder}, {"drawings-then-cards"}, false);
    QByteArray expected;
    for (const QString& pdf : pdfs)
        expected += QFileInfo(pdf).completeBaseName().toUtf8() + ": capture taken, page drawn, print drawn\n";
    QByteArray cpu;
    EXPECT_EQ(RoadsSayOnACrowdedCore(pdfs, false, &cpu), expected.toStdString());
    // A page drawn later within a drawing's budget; the documents checked within a document's.
    const PdfPageChild::Bounds budgets = PdfPageChild::CurrentBounds();
    const qint64 most[3] = {budgets.checkDocumentCpuMs, budgets.drawPageCpuMs, budgets.checkDocumentCpuMs + budgets.drawPageCpuMs};
    ExpectEachRoadWithin(cpu, most);
}

// Print draws a page at no finer a resolution than the viewer and the exports, within the same
// budget: a page asked at 600 dpi is drawn at 300, and a page too costly there is refused there.
TEST(PdfPageBound, APageAskedFinerThanTheViewersResolutionIsDrawnAtIt)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("finer-than-viewer"));
    testsupport::WriteInvoiceTextPdf(folder + "/invoice.pdf", 1, [](int, int line) { return QStringLiteral("发票 第%1行").arg(line); });
    const QByteArray pdf = testsupport::ReadAll(folder + "/invoice.pdf");
    CRawImage viewed, printed;
    int count = 0;
    ASSERT_EQ(CPdfPageRenderer::RenderPage(pdf, 1, CPdfPageRenderer::kDpi, viewed, count), Outcome::Rendered);
    ASSERT_EQ(CPdfPageRenderer::RenderPage(pdf, 1, 600, printed, count), Outcome::Rendered);
    EXPECT_EQ(QSize(printed.GetWidth(), printed.GetHeight()), QSize(viewed.GetWidth(), viewed.GetHeight()));
    EXPECT_NEAR(printed.GetWidth(), 2480, 2);
    EXPECT_EQ(printed.GetXDpi(), 300);
}

namespace {

// The pages tests/data/heavy-pages' script writes into folder (its arguments after the
// script's), each also rewritten by cairo; the paths of the pages named.
QStringList HeavyPages(const QString& folder, const QStringList& arguments, const QStringList& names, bool rewritten)
{
    EXPECT_EQ(QProcess::execute(QStringLiteral("/usr/bin/python3"),
                                QStringList{testpaths::SourceDir() + "/tests/data/heavy-pages/make-heavy-pages"} + arguments),
              0);
    QStringList pdfs;
    for (const QString& name : names) {
        pdfs << folder + "/" + name + ".pdf";
        if (!rewritten)
            continue;
        pdfs << folder + "/" + name + "-cairo.pdf";
        EXPECT_EQ(QProcess::execute(QStringLiteral("pdftocairo"), {"-pdf", pdfs[pdfs.size() - 2], pdfs.last()}), 0) << name.toStdString();
    }
    return pdfs;
}

// Each line "NAME: ROADS" of what each road says of the pdfs, alone on this process's cores.
std::string RoadsSayAlone(const QStringList& pdfs)
{
    QByteArray said;
    for (const QString& pdf : pdfs)
        said += QFileInfo(pdf).completeBaseName().toUtf8() + ": " + RoadsSay(pdf) + '\n';
    return said.toStdString();
}

}  // namespace

// A page's verdict is the count of its drawing's work, not the CPU time it happened to get: pages
// of 60, 120 and 1,000 fills of the whole page, near each limit of the count at 300 dpi and
// coarser (60 fills took 3-5 s of CPU on the capture's check at 300 dpi, taken on a quiet core and
// refused beside a busy one), get one verdict on every road, alone and on one core shared with a
// busy loop: a page the check takes is drawn by the picture and the print, coarser where its
// drawing at 300 dpi would ask for more than any page may (120 fills, at 150 dpi), and one too
// costly even at the coarsest is refused by each.
TEST(PdfPageBound, APageNearTheLimitIsJudgedAlikeOnAnyCoreAndByEveryRoad)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("near-the-limit"));
    const QStringList pdfs = HeavyPages(folder, {"fills", folder, "60", "120", "1000"}, {"fills-60", "fills-120", "fills-1000"}, false);
    const std::string expected = "fills-60: capture taken, page drawn, print drawn\n"
                                 "fills-120: capture taken, page drawn, print drawn\n"
                                 "fills-1000: capture too-complex, page too-complex, print too-complex\n";
    EXPECT_EQ(RoadsSayAlone(pdfs), expected);
    EXPECT_EQ(RoadsSayOnACrowdedCore(pdfs, false), expected);

    // 120 fills are drawn at 150 dpi on every road: the picture, and the print asked at 600.
    const QString picture = folder + "/fills-120.jpg";
    int count = 0;
    ASSERT_EQ(CPdfPageRenderer::PdfPageToImage(pdfs[1], picture, count, 1), 1);
    CRawImage shown;
    ASSERT_EQ(shown.Load(picture), 0);
    EXPECT_EQ(QSize(shown.GetWidth(), shown.GetHeight()), QSize(1239, 1754));
    EXPECT_EQ(shown.GetXDpi(), 150);
    CRawImage printed;
    ASSERT_EQ(CPdfPageRenderer::RenderPage(testsupport::ReadAll(pdfs[1]), 1, 600, printed, count), Outcome::Rendered);
    EXPECT_EQ(QSize(printed.GetWidth(), printed.GetHeight()), QSize(1239, 1754));
    EXPECT_EQ(printed.GetXDpi(), 150);
}

// Dense drawings that pdftoppm draws in 4-7 s at 150 dpi, an A3 plan of 2 x 10^5 strokes and a
// scatter plot of 10^5 half-transparent dots, as written and rewritten by cairo, are taken by the
// capture's check and drawn by every road at the program's own budgets, coarser than 300 dpi
// where that would ask for more than any page may, on one core shared with a busy loop.
TEST(PdfPageBound, ADenseDrawingIsTakenAndDrawnCoarserOnEveryRoad)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("dense-drawings"));
    const QStringList pdfs = HeavyPages(folder, {folder}, {"plan-a3-2e5", "scatter-1e5"});
    QByteArray expected;
    for (const QString& pdf : pdfs)
        expected += QFileInfo(pdf).completeBaseName().toUtf8() + ": capture taken, page drawn, print drawn\n";
    EXPECT_EQ(RoadsSayOnACrowdedCore(pdfs, false), expected.toStdString());
}

// The check of simple pages costs about what drawing them at 72 dpi does, not a drawing at
// 300 dpi each: 10^4 empty A4 pages are taken within 20 s of the helper's CPU time for the
// document (at 300 dpi each they took 56-88 s). A document of 3 A2 sheets followed by 1,000
// business cards is taken within 5 s: the pages left are foretold at the cost of the smallest of
// them, not of the sheet just checked (an empty A2 sheet costs as much as 50 cards).
TEST(PdfPageBound, ManySimplePagesAreCheckedWithinSecondsAndForetoldAtTheirOwnSize)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("simple-pages"));
    const QStringList cards = HeavyPages(folder, {"sheets-then-cards", folder}, {"sheets-then-cards"}, false);
    PdfPageChild::Bounds bounds = testsupport::ShortPageBudgets();
    {
        bounds.checkDocumentCpuMs = 20'000;
        const testsupport::ScopedPageBounds scoped(bounds);
        EXPECT_EQ(VerdictName(DocumentFileCheck::Judge(testsupport::ManyPagesPdf())), std::string("taken"));
    }
    bounds.checkDocumentCpuMs = 5'000;
    const testsupport::ScopedPageBounds scoped(bounds);
    EXPECT_EQ(VerdictName(DocumentFileCheck::Judge(cards[0])), std::string("taken"));
}
