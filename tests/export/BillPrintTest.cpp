// Printing a bill into a PDF file against the stand-in, rendered back: the bill's own PDF
// first, then the ticked rows.

#include "FileExportFixture.h"

#include "export/ExportFileFetcher.h"
#include "export/PicturePrinter.h"
#include "export/PrintBillPages.h"
#include "export/RunPrintJob.h"
#include "support/BusyPageHelper.h"
#include "support/CostlyPdfPages.h"
#include "support/FakePageHelper.h"
#include "support/FileBytes.h"
#include "support/OpenEndedPdfPages.h"
#include "support/PdfObjects.h"
#include "support/PdfPrintout.h"
#include "support/ScannedPagePdf.h"
#include "support/ScopedResponders.h"
#include "imaging/CRawImage.h"
#include "imaging/DocumentFileCheck.h"
#include "uikit/CDlgProgress.h"

#include <QBuffer>
#include <QDateTime>
#include <QProcess>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTimer>

#include <optional>

#include <pwd.h>
#include <unistd.h>

using namespace fileexport;
using testsupport::InkBox;
using testsupport::Near;

namespace {

// A PDF whose A5 pages are filled with these colours: proportions other than the printer's.
std::string ColourPagesPdf(const std::vector<QColor>& colours)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A5));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(72);
        QPainter painter(&writer);
        for (size_t i = 0; i < colours.size(); ++i) {
            if (i > 0) writer.newPage();
            painter.fillRect(QRect(0, 0, writer.width(), writer.height()), colours[i]);
        }
    }
    return bytes.toStdString();
}

BillPrintRow Row(BillRowKind kind, int type, const QString& imgPath, int collection = 1)
{
    return {Invoice(type, imgPath, {}, {}, collection), kind};
}

// The colour in the middle of a page.
QColor Middle(const QImage& page)
{
    return page.pixelColor(page.width() / 2, page.height() / 2);
}

const QRect kWholePage(0, 0, 248, 351);  // A4 at 30 dpi

}  // namespace

class BillPrint : public FileExportTest
{
protected:
    void SetUp() override
    {
        FileExportTest::SetUp();
        StorePlain("billpdf/9.pdf", ColourPagesPdf({Qt::green, Qt::blue, Qt::yellow}));
        AnswerPdfPath("billpdf/9.pdf#billpdf/other.pdf");
        picker = printer.Use(QSize(595, 842), QPageLayout::Portrait);  // 4958 × 7016 printer pixels
    }
    void StorePlain(const std::string& serverPath, const std::string& bytes)
    {
        server.context().files.put(serverPath, bytes, false);
    }
    void AnswerPdfPath(const std::string& path)
    {
        server.setAnswer("/agent/bill/creatpdf", standin::ScriptedAnswer::Json(
                                                      R"({"code":0,"msg":"成功","data":{"pdfpath":")" + path + R"("}})"));
    }
    // Prints the job; the pages rendered back.
    std::vector<QImage> Print(const BillPrintJob& job)
    {
        CDlgProgress dialog;
        ProgressJobRunner runner(dialog);
        outcome = RunPrintJob(QStringLiteral("报销单表"), runner,
                              [&](QPrinter& target, std::stop_token stop, CDlgProgress& progress, FailureReporter& failures) {
                                  return PrintBillPages(job, target, document, stop, progress, failures);
                              });
        return testsupport::RenderedPages(pdf);
    }

    testsupport::ScopedMessageResponder boxes;
    QTemporaryDir scratch;
    QString pdf = QDir(scratch.path()).filePath(QStringLiteral("bill.pdf"));
    testsupport::ScopedPdfPrinter printer{pdf};
    std::shared_ptr<testsupport::PdfPrinterPicker> picker;
    JobOutcome outcome = JobOutcome::Failed;
};

TEST_F(BillPrint, BillTablesStretchedThenEachTickedRowOnItsPage)
{
    Store("scan/inv.jpg", QByteArray::fromStdString(testsupport::DpiPicture(300, 200, Qt::red)));
    Store("voucher/v.jpg", QByteArray::fromStdString(testsupport::DpiPicture(80, 50, Qt::darkGreen)));
    Store("annex/a1.jpg", QByteArray::fromStdString(testsupport::DpiPicture(600, 300, Qt::blue, 300)));
    Store("scan/other.jpg", QByteArray::fromStdString(testsupport::DpiPicture(3000, 1500, Qt::magenta, 96)));
    BillPrintJob job;
    job.bid = 9;
    job.billTable = true;
    job.detailTable = true;
    job.rows = {Row(BillRowKind::Invoice, 1, QStringLiteral("scan/inv.jpg")),
                Row(BillRowKind::Voucher, 0, QStringLiteral("voucher/v.jpg")),
                Row(BillRowKind::Attachment, 101, QStringLiteral("x.ofd,annex/a1.jpg")),
                Row(BillRowKind::Invoice, 99, QStringLiteral("scan/other.jpg"))};

    const std::vector<QImage> pages = Print(job);
    EXPECT_EQ(outcome, JobOutcome::Completed);
    EXPECT_EQ(picker->documentName, QStringLiteral("报销单表"));
    ASSERT_EQ(pages.size(), 7u);
    // The bill table and its two detail pages over the whole printable area.
    const QColor colours[] = {Qt::green, Qt::blue, Qt::yellow};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Near(InkBox(pages[size_t(i)]), kWholePage, 1)) << i;
        EXPECT_LT(std::abs(Middle(pages[size_t(i)]).hue() - colours[i].hue()), 10) << i;
    }
    // The VAT invoice across the portrait page: 3307 × 5669 in the middle.
    EXPECT_TRUE(Near(InkBox(pages[3]), QRect(41, 33, 166, 284)));
    // The voucher over the area, the attachment (an OFD pair) at its physical size.
    EXPECT_TRUE(Near(InkBox(pages[4]), kWholePage));
    EXPECT_TRUE(Near(InkBox(pages[5]), QRect(94, 160, 60, 30)));
    // A type without paper of its own at 96 dpi prints as if 300: 6000 × 3000, turned.
    EXPECT_TRUE(Near(InkBox(pages[6]), QRect(49, 25, 150, 300)));

    const std::vector<std::string> expected{"billpdf/9.pdf", "scan/inv.jpg", "voucher/v.jpg", "annex/a1.jpg",
                                            "scan/other.jpg"};
    EXPECT_EQ(Downloaded(), expected);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(BillPrint, EitherTableAlone)
{
    const struct {
        bool billTable;
        bool detailTable;
        std::string pdf;
        std::vector<QColor> pages;
    } cases[] = {
        {true, false, ColourPagesPdf({Qt::green, Qt::blue, Qt::yellow}), {Qt::green}},
        {false, true, ColourPagesPdf({Qt::green, Qt::blue, Qt::yellow}), {Qt::blue, Qt::yellow}},
        // A bill PDF of one page has no detail table: nothing to print, no job.
        {false, true, ColourPagesPdf({Qt::green}), {}},
    };
    for (const auto& c : cases) {
        QFile::remove(pdf);
        StorePlain("billpdf/9.pdf", c.pdf);
        BillPrintJob job;
        job.bid = 9;
        job.billTable = c.billTable;
        job.detailTable = c.detailTable;
        const std::vector<QImage> pages = Print(job);
        ASSERT_EQ(pages.size(), c.pages.size()) << c.billTable;
        for (size_t i = 0; i < pages.size(); ++i)
            EXPECT_LT(std::abs(Middle(pages[i]).hue() - c.pages[i].hue()), 10) << c.billTable << " " << i;
        EXPECT_EQ(QFile::exists(pdf), !c.pages.empty());
    }
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(BillPrint, AMissingBillPdfLeavesTheRowsToPrint)
{
    BillPrintJob job;
    job.bid = 9;
    job.billTable = true;
    job.detailTable = true;
    job.rows = {Row(BillRowKind::Invoice, 1, QStringLiteral("scan/never.jpg"), 4)};

    // The service refuses to render: its text, then the manual invoice's face.
    server.setAnswer("/agent/bill/creatpdf", standin::ScriptedAnswer::Json(R"({"code":5,"msg":"报销单生成失败"})"));
    std::vector<QImage> pages = Print(job);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(QRect(40, 32, 168, 286).contains(InkBox(pages[0])));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("报销单生成失败")});
    EXPECT_TRUE(Downloaded().empty());

    // A PDF the service cannot deliver is listed.
    AnswerPdfPath("billpdf/missing.pdf");
    pages = Print(job);
    EXPECT_EQ(pages.size(), 1u);
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_TRUE(boxes.texts().back().startsWith(QStringLiteral("1 项未能打印:")));
    EXPECT_TRUE(boxes.texts().back().contains(QStringLiteral("报销单表")));
}

TEST_F(BillPrint, ABillPdfOfVeryManyPagesIsPrintedOnlyWhenTheUserSaysSo)
{
    StorePlain("billpdf/9.pdf", ColourPagesPdf(std::vector<QColor>(201, Qt::green)));
    BillPrintJob job;
    job.bid = 9;
    job.billTable = true;
    job.detailTable = true;
    job.rows = {Row(BillRowKind::Voucher, 0, QStringLiteral("voucher/v.jpg"))};
    boxes.queueAnswer(platform::AnswerNo);
    const std::vector<QImage> pages = Print(job);
    EXPECT_EQ(outcome, JobOutcome::Stopped);
    EXPECT_TRUE(pages.empty());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("报销单PDF共201页,页数过多,是否继续打印?")});
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.requests()[0].flags, unsigned(platform::MsgYesNo | platform::MsgIconQuestion));
}

TEST_F(BillPrint, ADamagedOrHostileBillPdfIsRefusedByNameAndNothingOfItPrints)
{
    const QByteArray scan = testsupport::ScanJpeg(1654, 2339, 0);
    const QByteArray cut = scan.left(scan.size() / 2) + QByteArray("\xFF\xD9", 2);
    const struct {
        const char* name;
        QByteArray pdf;
        QString why;
    } cases[] = {
        {"a scan cut in half", testsupport::NestedFormsPdf(cut, 1654, 2339, 0), QStringLiteral("报销单PDF已损坏,无法打印")},
        {"one scan drawn a thousand times through nested forms", testsupport::NestedFormsPdf(scan, 1654, 2339, 3),
         QStringLiteral("报销单PDF页面过于复杂,无法打印")},
        {"tiles of a tenth of a point", testsupport::TinyTilesPdf("0.1"), QStringLiteral("报销单PDF页面过于复杂,无法打印")},
        {"a clip of 10^5 segments crossing the page", testsupport::ReadAll(testsupport::OpenEndedPdfPages().front()),
         QStringLiteral("报销单PDF页面过于复杂,无法打印")},
    };
    BillPrintJob job;
    job.bid = 9;
    job.billTable = true;
    job.detailTable = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(pdf);
        const int before = boxes.count();
        StorePlain("billpdf/9.pdf", c.pdf.toStdString());
        const std::vector<QImage> pages = Print(job);
        EXPECT_TRUE(pages.empty());
        EXPECT_FALSE(QFile::exists(pdf)) << "nothing went to the printer";
        ASSERT_EQ(boxes.count(), before + 1);
        const std::string said = boxes.texts().back().toStdString();
        EXPECT_TRUE(boxes.texts().back().startsWith(QStringLiteral("1 项未能打印:"))) << said;
        EXPECT_TRUE(boxes.texts().back().contains(QStringLiteral("9.pdf: ") + c.why)) << said;
    }

    // The same scan whole prints.
    QFile::remove(pdf);
    const int before = boxes.count();
    StorePlain("billpdf/9.pdf", testsupport::NestedFormsPdf(scan, 1654, 2339, 0).toStdString());
    job.detailTable = false;
    const std::vector<QImage> pages = Print(job);
    EXPECT_EQ(outcome, JobOutcome::Completed);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_FALSE(InkBox(pages[0]).isEmpty()) << "the scan's lines are printed";
    EXPECT_EQ(boxes.count(), before);
}

// A bill PDF whose page would draw for minutes inside one call of Poppler (a mesh, a PostScript
// function, a hair-thin dash) is refused by the check of its pages, by the count of its
// drawing's work, before anything of it is drawn, as the clip of 10^5 segments is above: the
// rows still print.
TEST_F(BillPrint, AnOpenEndedBillPageIsRefusedAsTooComplexAndTheRowsStillPrint)
{
    const testsupport::ScopedPageBounds bounds(testsupport::ShortPageBudgets());
    Store("img/a.jpg", Jpeg(QSize(1654, 2339), 200));
    BillPrintJob job;
    job.bid = 9;
    job.billTable = true;
    job.rows = {Row(BillRowKind::Invoice, 1, QStringLiteral("img/a.jpg"))};
    for (const QString& page : testsupport::OpenEndedPdfPages().mid(1)) {
        SCOPED_TRACE(page.toStdString());
        QFile::remove(pdf);
        const int before = boxes.count();
        StorePlain("billpdf/9.pdf", testsupport::ReadAll(page).toStdString());
        const std::vector<QImage> pages = Print(job);
        ASSERT_EQ(boxes.count(), before + 1);
        const QString said = boxes.texts().back();
        EXPECT_TRUE(said.contains(QStringLiteral("9.pdf: 报销单PDF页面过于复杂,无法打印"))) << said.toStdString();
        ASSERT_EQ(pages.size(), 1u) << "the row alone";
        EXPECT_FALSE(InkBox(pages[0]).isEmpty());
    }
}

// The user's stop reaches the request that counts the bill's pages: a helper that draws for ever
// there is killed at once and the print ends as stopped, nothing printed. The count waited for
// the helper's backstop, minutes, whatever the user said.
TEST_F(BillPrint, AStopWhileTheBillsPagesAreCountedEndsThePrintAtOnce)
{
    const testsupport::ScopedPageBounds bounds({testsupport::kPatientMs * 4, PdfPageChild::kAddressSpaceBytes});
    const testsupport::ScopedHelperPath drawingForEver(testsupport::FakeHelper(QStringLiteral("drawspins")));
    BillPrintJob job;
    job.bid = 9;
    job.billTable = true;
    job.detailTable = true;
    CDlgProgress dialog;
    ProgressJobRunner runner(dialog);
    std::optional<testsupport::HelperGoneWatch> watch;
    QTimer::singleShot(0, [&] {
        const int helper = testsupport::BusyPageHelper();
        ASSERT_NE(helper, 0);
        watch.emplace(helper);
        dialog.CloseProgress();  // as its 取消
    });
    outcome = RunPrintJob(QStringLiteral("报销单表"), runner,
                          [&](QPrinter& target, std::stop_token stop, CDlgProgress& progress, FailureReporter& failures) {
                              return PrintBillPages(job, target, document, stop, progress, failures);
                          });
    ASSERT_TRUE(watch.has_value()) << "no helper counted the pages";
    EXPECT_TRUE(watch->GoneByItself()) << "the count's helper still drew " << testsupport::kPatientMs / 1000 << " s after the stop";
    EXPECT_EQ(outcome, JobOutcome::Stopped);
    EXPECT_EQ(testsupport::RunningPageHelpers(), 0);
    EXPECT_FALSE(QFile::exists(pdf)) << "nothing went to the printer";
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'\n').toStdString();
}

// Qt's print engines cannot take back pages once given: a job the user stops after some pages
// reaches neither the printer nor the chosen file, and the user is told so. A file of that name
// from before stays as it was; a job that completes replaces it.
TEST_F(BillPrint, AStoppedPrintSendsNoPageAndSaysSo)
{
    const QByteArray earlier = QByteArrayLiteral("an earlier file of that name");
    testsupport::Write(pdf, earlier);
    const QString picture = QDir(scratch.path()).filePath(QStringLiteral("page.jpg"));
    testsupport::Write(picture, QByteArray::fromStdString(testsupport::DpiPicture(80, 50, Qt::red)));
    CRawImage page;
    ASSERT_EQ(page.Load(picture), 0);
    CDlgProgress dialog;
    ProgressJobRunner runner(dialog);
    auto threePagesThen = [&](JobOutcome ending) {
        return RunPrintJob(QStringLiteral("报销单表"), runner,
                           [&](QPrinter& target, std::stop_token stop, CDlgProgress&, FailureReporter& failures) {
                               const ExportFileFetcher fetcher(document, stop);
                               PicturePrinter pages(target, fetcher, failures);
                               for (int i = 0; i < 3; ++i)
                                   pages.PrintWholeArea(page);
                               return ending;
                           });
    };
    EXPECT_EQ(threePagesThen(JobOutcome::Stopped), JobOutcome::Stopped);
    EXPECT_EQ(testsupport::ReadAll(pdf), earlier) << "pages of a stopped job reached the file";
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.texts().back(), QStringLiteral("打印已停止，已处理的页面没有送到打印机。"));

    EXPECT_EQ(threePagesThen(JobOutcome::Completed), JobOutcome::Completed);
    EXPECT_EQ(testsupport::RenderedPages(pdf).size(), 3u);
    EXPECT_EQ(boxes.count(), 1);

    // The same through the CUPS printer that writes PDF files, where one is installed: the stopped
    // job never reaches it, the whole one after it does.
    QProcess lpstat;
    lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-p"), QStringLiteral("PDF")});
    if (!lpstat.waitForFinished(testsupport::kPatientMs) || lpstat.exitStatus() != QProcess::NormalExit || lpstat.exitCode() != 0)
        GTEST_SKIP() << "no CUPS printer \"PDF\" here";
    const QDir printed(QString::fromLocal8Bit(::getpwuid(::getuid())->pw_dir) + QStringLiteral("/PDF"));
    const QString tag = QString::number(QCoreApplication::applicationPid()) + QString::number(QDateTime::currentMSecsSinceEpoch());
    auto jobsNamed = [&](const QString& name) { return printed.entryList({name + QStringLiteral("*")}, QDir::Files); };
    class CupsPdfPicker final : public platform::PrinterPicker
    {
    public:
        explicit CupsPdfPicker(QString name) : m_name(std::move(name)) {}
        platform::PrinterChoice Pick(QPrinter& printer) override
        {
            printer.setPrinterName(QStringLiteral("PDF"));
            printer.setDocName(m_name);
            return platform::PrinterChoice::Chosen;
        }
        QString m_name;
    };
    auto toCups = [&](const QString& name, JobOutcome ending) {
        const auto previous = platform::SetPrinterPicker(std::make_shared<CupsPdfPicker>(name));
        const JobOutcome outcome = threePagesThen(ending);
        platform::SetPrinterPicker(previous);
        return outcome;
    };
    EXPECT_EQ(toCups(QStringLiteral("stopped") + tag, JobOutcome::Stopped), JobOutcome::Stopped);
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_EQ(toCups(QStringLiteral("whole") + tag, JobOutcome::Completed), JobOutcome::Completed);
    EXPECT_EQ(boxes.count(), 2) << boxes.texts().back().toStdString();
    // The scheduler takes jobs in their order: once the later one is written, the earlier one
    // would have been.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !jobsNamed(QStringLiteral("whole") + tag).isEmpty(); }))
        << "the whole job never reached " << printed.path().toStdString();
    EXPECT_TRUE(jobsNamed(QStringLiteral("stopped") + tag).isEmpty()) << "a stopped job reached the printer";
    for (const QString& name : jobsNamed(QStringLiteral("whole") + tag))
        QFile::remove(printed.filePath(name));
}

// An attachment whose picture cannot be drawn gets no page, blank or otherwise, and is listed by
// its file's name with the reason the capture and 关联附件 give; the rows around it print.
TEST_F(BillPrint, AnAttachmentThatCannotBeDrawnGetsNoPageAndIsNamedWithWhy)
{
    Store("annex/tiles.pdf", testsupport::TinyTilesPdf("0.1"));
    Store("annex/a1.jpg", QByteArray::fromStdString(testsupport::DpiPicture(600, 300, Qt::blue, 300)));
    BillPrintJob job;
    job.bid = 9;
    job.rows = {Row(BillRowKind::Attachment, 101, QStringLiteral("annex/tiles.pdf")),
                Row(BillRowKind::Attachment, 101, QStringLiteral("annex/gone.jpg")),
                Row(BillRowKind::Attachment, 101, QStringLiteral("annex/a1.jpg"))};
    const std::vector<QImage> pages = Print(job);
    ASSERT_EQ(pages.size(), 1u) << "only the attachment drawn has a page";
    EXPECT_TRUE(Near(InkBox(pages[0]), QRect(94, 160, 60, 30)));
    ASSERT_EQ(boxes.count(), 1);
    const QString said = boxes.texts().back();
    EXPECT_TRUE(said.startsWith(QStringLiteral("2 项未能打印:"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("“tiles.pdf”: ") + DocumentFileCheck::RefusalText(DocumentFileCheck::Verdict::TooComplex)))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("“gone.jpg”: 下载失败"))) << said.toStdString();
}
