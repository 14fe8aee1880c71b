// The one-file PDF export against the stand-in: the document read back with Poppler.
#include "FileExportFixture.h"

#include "export/CreateFileExports.h"
#include "export/PerInvoiceExport.h"
#include "export/PdfPageSize.h"
#include "support/ScannedPagePdf.h"
#include "support/ValidJpegs.h"
#include "uikit/FailureReporter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace fileexport {
namespace {

// What a test needs of one exported page, copied out of Poppler: the page size in points and the
// text drawn on it. The copies stay usable after the document is closed.
struct PageInfo {
    QSizeF points;
    QString text;
};

// Reads the PDF back page by page in document order. A missing or unreadable file gives an empty
// list, so callers assert the count before they index into it. The document is closed on return,
// so a test may then remove or overwrite the file.
std::vector<PageInfo> Pages(const QString& path)
{
    std::vector<PageInfo> pages;
    const std::unique_ptr<Poppler::Document> document = pdftest::LoadPdf(path);
    if (!document)
        return pages;
    for (int i = 0; i < document->numPages(); ++i) {
        const std::unique_ptr<Poppler::Page> page = document->page(i);
        // A null rectangle asks Poppler for the text of the whole page. A page that only shows a
        // picture gives an empty string.
        pages.push_back({page->pageSizeF(), page->text(QRectF())});
    }
    return pages;
}

// Within a point: rendered and drawn pictures have whole pixels.
void ExpectSize(const PageInfo& page, double width, double height, const char* what)
{
    EXPECT_NEAR(page.points.width(), width, 1.0) << what;
    EXPECT_NEAR(page.points.height(), height, 1.0) << what;
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class PdfExport : public FileExportTest {};

// Three invoices of mixed content give ten pages: for each invoice its own page, then its voucher,
// then its attachments, before the next invoice starts. That makes 4 pages for the first, 2 for
// the second and 4 for the third. Nearly every source has a size of its own, so the page sizes
// show which source landed where.
TEST_F(PdfExport, PagesInvoiceVoucherAttachmentsInListOrder)
{
    Store("inv/1.jpg", Jpeg(QSize(908, 530), 96));                          // VAT paper
    Store("inv/2.pdf", Pdf({QSizeF(300, 200), QSizeF(500, 500)}));        // first page only
    // The third invoice's path is a pair, "x.ofd,inv/3.pdf". This picture would give a page of 600
    // x 300 points and the PDF gives 150 x 100, so the size expected of page 6 shows which of the
    // two was used.
    Store("inv/3.jpg", Jpeg(QSize(600, 300), 72));                          // ofd rendition
    Store("inv/3.pdf", Pdf({QSizeF(150, 100)}));
    Store("vou/1.pdf", Pdf({QSizeF(400, 400)}));
    Store("vou/2.jpg", Jpeg(QSize(100, 100), 300));
    Store("ann/a.jpg", Jpeg(QSize(200, 100), 100));
    Store("ann/b.pdf", Pdf({QSizeF(72, 144), QSizeF(300, 300)}));
    Store("ann/png-data.jpg", Png(QSize(50, 50), 96));
    Store("ann/low.jpg", Jpeg(QSize(100, 50), 50));
    // Lists are handed out in the order queued: the first goes to the invoice with "11", the
    // second to the one with "12", and the invoice between them takes none. Of this list only
    // a.jpg and b.pdf make pages; the png, jpeg, ofd and empty entries are passed over without a
    // download or a failure.
    QueueAttachments({"ann/a.jpg", "ann/c.png", "ann/d.jpeg", "", "ann/b.pdf", "ann/e.ofd"});
    QueueAttachments({"ann/png-data.jpg", "ann/missing.jpg", "ann/low.jpg"});
    const ExportJob job = Job(Kind::OnePdf,
                              {Invoice(10, "inv/1.jpg", "vou/1.pdf", "11"), Invoice(20, "inv/2.pdf", "vou/2.jpg"),
                               Invoice(1, "x.ofd,inv/3.pdf", {}, "12")},
                              QStringLiteral("all.pdf"));
    const ExportRun run = Export(Kind::OnePdf, job);
    EXPECT_EQ(run.outcome, JobOutcome::Completed);
    EXPECT_TRUE(run.boxes.isEmpty()) << run.boxes.join('|').toStdString();
    // Both numbers count from 1: the third invoice of the job and the second entry of its list.
    // The PNG stored under a .jpg name gets a placeholder page as well, but it did download and is
    // not reported.
    EXPECT_EQ(run.failures, QStringList{QStringLiteral("第 3 张 附件2: 下载失败")});

    const std::vector<PageInfo> pages = Pages(folder + QStringLiteral("/all.pdf"));
    ASSERT_EQ(pages.size(), 10u);
    ExpectSize(pages[0], 680.31, 396.85, "VAT invoice at 96 dpi on its paper");
    ExpectSize(pages[1], kPortraitPageWidth, kPortraitPageHeight, "PDF voucher");
    // 200 x 100 pixels at 100 dpi are 200 * 72 / 100 = 144 by 72 points.
    ExpectSize(pages[2], 144, 72, "JPEG attachment at its physical size");
    ExpectSize(pages[3], 72, 144, "PDF attachment, first page");
    ExpectSize(pages[4], 300, 200, "PDF invoice, first page");
    // At its own 300 dpi this voucher would measure only 24 x 24 points. Vouchers go on the fixed
    // portrait page instead, as the 400 x 400 PDF voucher above does.
    ExpectSize(pages[5], kPortraitPageWidth, kPortraitPageHeight, "JPEG voucher");
    ExpectSize(pages[6], 150, 100, "the ofd pair's PDF");
    for (const int placeholder : {7, 8}) {
        ExpectSize(pages[std::size_t(placeholder)], kPortraitPageWidth, kPortraitPageHeight, "placeholder");
        EXPECT_FALSE(pages[std::size_t(placeholder)].text.isEmpty());
    }
    ExpectSize(pages[9], 144, 72, "an attachment at 50 dpi keeps it");
    EXPECT_TRUE(pages[0].text.isEmpty());
    // Downloads run in page order, each file once. The missing file is in the list because it was
    // asked for; the skipped entries and inv/3.jpg are not, because they never were.
    EXPECT_EQ(Downloaded(), (std::vector<std::string>{"inv/1.jpg", "vou/1.pdf", "ann/a.jpg", "ann/b.pdf", "inv/2.pdf",
                                                      "vou/2.jpg", "inv/3.pdf", "ann/png-data.jpg", "ann/missing.jpg",
                                                      "ann/low.jpg"}));
}

// A PDF invoice whose page is a scan that declares no resolution (laid at 96 dpi on a page of its
// own pixels) keeps that page's size in either PDF export, as a page drawn at 300 dpi did, not
// the paper of its kind that a 96 dpi picture takes.
TEST_F(PdfExport, AScanPdfInvoiceKeepsItsPageSize)
{
    // 1240 x 1754 pixels at 96 dpi are 1240 * 72 / 96 = 930 by 1754 * 72 / 96 = 1315.5 points, the
    // size both exports must keep.
    const std::string scan = testsupport::ScannedPagesPdf(1, 930, 1315.5f, 1240, 1754);
    Store("inv/scan.pdf", QByteArray(scan.data(), qsizetype(scan.size())));
    for (const Kind kind : {Kind::OnePdf, Kind::PdfFiles}) {
        const QString chosen = kind == Kind::OnePdf ? QStringLiteral("all.pdf") : QStringLiteral("each");
        // The three flags ask for the invoice pages only, without vouchers and attachments, so one
        // page is all that either kind may produce.
        const ExportRun run = Export(kind, Job(kind, {Invoice(1, "inv/scan.pdf")}, chosen, true, false, false));
        ASSERT_EQ(run.outcome, JobOutcome::Completed);
        QStringList files = QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
        ASSERT_EQ(files.size(), 1) << files.join(u' ').toStdString();
        const std::vector<PageInfo> pages = Pages(folder + QLatin1Char('/') + files.first());
        ASSERT_EQ(pages.size(), 1u);
        ExpectSize(pages[0], 930, 1315.5, kind == Kind::OnePdf ? "one file" : "file per invoice");
        // Both kinds write into the same folder, and the check above expects a single PDF there,
        // so the first round's file has to go before the second.
        QFile::remove(folder + QLatin1Char('/') + files.first());
    }
}

// Progressive JPEGs, as phones, cameras and tools write them, are exported as the scans they
// are, each on a page of its own.
TEST_F(PdfExport, ProgressiveJpegsAreExportedAsTheirScans)
{
    const QStringList fixtures = testsupport::ProgressiveJpegFixtures();
    // Guards against passing on an empty or shrunken fixture list, where the loops below would
    // have little or nothing to check.
    ASSERT_GE(fixtures.size(), 3);
    std::vector<InvoiceInfo> invoices;
    for (int i = 0; i < int(fixtures.size()); ++i) {
        QFile file(fixtures[i]);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const std::string path = "inv/progressive-" + std::to_string(i) + ".jpg";
        Store(path, file.readAll());
        invoices.push_back(Invoice(10, QString::fromStdString(path)));
    }
    const ExportRun run = Export(Kind::OnePdf, Job(Kind::OnePdf, invoices, QStringLiteral("progressive.pdf")));
    EXPECT_EQ(run.outcome, JobOutcome::Completed);
    EXPECT_TRUE(run.boxes.isEmpty()) << run.boxes.join('|').toStdString();
    EXPECT_TRUE(run.failures.isEmpty()) << run.failures.join('|').toStdString();
    // Each page shows its scan, a colourful photo, not the drawn face's black on white.
    const std::unique_ptr<Poppler::Document> document = pdftest::LoadPdf(folder + QStringLiteral("/progressive.pdf"));
    ASSERT_TRUE(document);
    ASSERT_EQ(document->numPages(), int(fixtures.size()));
    for (int i = 0; i < document->numPages(); ++i) {
        SCOPED_TRACE(fixtures[i].toStdString());
        // 36 dpi is half a pixel per point: coarse, but enough to judge colour and quick to walk
        // pixel by pixel.
        const QImage rendered = document->page(i)->renderToImage(36, 36);
        qint64 colourful = 0;
        for (int y = 0; y < rendered.height(); ++y)
            for (int x = 0; x < rendered.width(); ++x) {
                const QColor pixel = rendered.pixelColor(x, y);
                // The comparison is evaluated first and adds 1 or 0. A pixel counts when its
                // strongest and weakest channels differ by more than 40: (200, 150, 120) differs
                // by 80 and counts, while black, white and any grey differ by 0.
                colourful += std::max({pixel.red(), pixel.green(), pixel.blue()}) - std::min({pixel.red(), pixel.green(), pixel.blue()}) > 40;
            }
        // More than a quarter of the page must be colourful: of 100 x 80 = 8000 pixels, over 2000.
        EXPECT_GT(colourful * 4, qint64(rendered.width()) * rendered.height());
    }
}

// A picture dark all over, so that its drawn box shows on the white page.
QByteArray DarkJpeg(QSize pixels, int dpi)
{
    QImage image(pixels, QImage::Format_RGB32);
    // qGray of this blue is (20 * 11 + 40 * 16 + 120 * 5) / 32 = 45, far below the 200 at which
    // DrawnBox takes a pixel for paper, so JPEG losses cannot move the box.
    image.fill(QColor(20, 40, 120));
    return pdftest::EncodedPicture(image, dpi, "jpeg");
}

// The box of the page's drawn (not white) pixels.
QRect DrawnBox(const QImage& rendered)
{
    // Starts null, and uniting a null rectangle with a pixel gives just that pixel. A page with
    // nothing drawn therefore returns an empty box, which callers must rule out before dividing by
    // its height.
    QRect box;
    for (int y = 0; y < rendered.height(); ++y)
        for (int x = 0; x < rendered.width(); ++x)
            if (qGray(rendered.pixel(x, y)) < 200)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Runs the same pictures through both exports and measures the drawn box on each rendered page.
// For the wide taxi ticket, 720 x 450 is turned to 450 x 720 and scaled by 124.72 / 450 = 0.277 to
// about 125 x 200 points. It fills the width of the page and leaves about 80 points free above and
// below.
TEST_F(PdfExport, PicturesKeepTheirProportionsOnThePaperOfTheirKind)
{
    // At 72 dpi the invoice kind's paper decides the page; the picture must fit it unstretched,
    // centred, and turned only where that paper's orientation asks for it.
    struct Case {
        const char* what;
        int type;
        QSize pixels;
        // The paper in points, not the picture's size: 680.31 x 396.85 is 240 x 140 mm. Both taxi
        // tickets expect the same page although their pictures differ in shape.
        QSizeF page;
        bool turned;
    };
    const std::vector<Case> cases{
        {"wide taxi ticket", 25, QSize(720, 450), QSizeF(124.7244094488189, 360), true},
        {"tall taxi ticket", 25, QSize(300, 800), QSizeF(124.7244094488189, 360), false},
        {"wide roll invoice", 11, QSize(720, 450), QSizeF(215.43307086614175, 504), true},
        {"wide VAT invoice", 1, QSize(720, 450), QSizeF(680.3149606299212, 396.8503937007874), false},
        {"tall VAT invoice", 1, QSize(450, 720), QSizeF(680.3149606299212, 396.8503937007874), true},
    };
    std::vector<InvoiceInfo> invoices;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string path = "inv/" + std::to_string(i) + ".jpg";
        Store(path, DarkJpeg(cases[i].pixels, 72));
        invoices.push_back(Invoice(cases[i].type, QString::fromStdString(path)));
    }
    for (const Kind kind : {Kind::OnePdf, Kind::PdfFiles}) {
        const ExportRun run = Export(kind, Job(kind, invoices, kind == Kind::OnePdf ? QStringLiteral("all.pdf")
                                                                                     : QStringLiteral("each"), true, false, false));
        ASSERT_EQ(run.outcome, JobOutcome::Completed);
        // A Poppler page must not outlive its document, so the documents are held here while their
        // pages are rendered.
        std::vector<std::unique_ptr<Poppler::Document>> documents;
        std::vector<std::unique_ptr<Poppler::Page>> pages;
        if (kind == Kind::OnePdf) {
            documents.push_back(pdftest::LoadPdf(folder + QStringLiteral("/all.pdf")));
        } else {
            // Files are matched to cases by position, so the names the export gives must sort in
            // the order of the invoices. The previous round's all.pdf is still in the folder and
            // is taken out of the list.
            QStringList files = QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
            files.removeAll(QStringLiteral("all.pdf"));
            ASSERT_EQ(files.size(), qsizetype(cases.size()));
            for (const QString& file : files)
                documents.push_back(pdftest::LoadPdf(folder + QLatin1Char('/') + file));
        }
        for (const std::unique_ptr<Poppler::Document>& document : documents) {
            ASSERT_TRUE(document);
            // One document with five pages and five documents with one page each end up as the
            // same flat list, so the checks below serve both kinds.
            for (int i = 0; i < document->numPages(); ++i)
                pages.push_back(document->page(i));
        }
        ASSERT_EQ(pages.size(), cases.size());
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const Case& c = cases[i];
            const std::string what = std::string(c.what) + (kind == Kind::OnePdf ? " (one file)" : " (file per invoice)");
            EXPECT_NEAR(pages[i]->pageSizeF().width(), c.page.width(), 1e-3) << what;
            EXPECT_NEAR(pages[i]->pageSizeF().height(), c.page.height(), 1e-3) << what;
            // 144 dpi is two pixels per point, so the slack of two pixels in the checks below is
            // one point on paper.
            const QImage rendered = pages[i]->renderToImage(144, 144);
            const QRect box = DrawnBox(rendered);
            ASSERT_FALSE(box.isEmpty()) << what;
            // As large as fits: it reaches two opposite sides of the page, ...
            const bool fillsWidth = box.width() >= rendered.width() - 2;
            const bool fillsHeight = box.height() >= rendered.height() - 2;
            EXPECT_TRUE(fillsWidth || fillsHeight) << what;
            // ... with its own proportions (the same resolution across as down), ...
            const QSize shown = c.turned ? c.pixels.transposed() : c.pixels;
            const double expected = double(shown.width()) / shown.height();
            EXPECT_NEAR(double(box.width()) / box.height(), expected, expected * 0.02)
                << what << ": " << box.width() << " x " << box.height() << " drawn";
            // ... centred between the other two.
            EXPECT_LE(std::abs(box.left() - (rendered.width() - 1 - box.right())), 2) << what;
            // QRect's bottom() is the last row inside the box, so height - 1 - bottom() counts the
            // blank rows below it, to be compared with the top() blank rows above.
            EXPECT_LE(std::abs(box.top() - (rendered.height() - 1 - box.bottom())), 2) << what;
        }
        pages.clear();
        documents.clear();
    }
}

// With the invoice's own page switched off and no voucher, the only page is the placeholder for
// the PNG stored as .jpg. The union of its text boxes must lie between the page's left and right
// edges.
TEST_F(PdfExport, PlaceholderCaptionFitsThePage)
{
    Store("ann/png-data.jpg", Png(QSize(50, 50), 96));
    QueueAttachments({"ann/png-data.jpg"});
    const ExportRun run = Export(Kind::OnePdf, Job(Kind::OnePdf, {Invoice(10, {}, {}, "1")}, QStringLiteral("p.pdf"), false));
    EXPECT_EQ(run.outcome, JobOutcome::Completed);
    const std::unique_ptr<Poppler::Document> document = pdftest::LoadPdf(folder + QStringLiteral("/p.pdf"));
    ASSERT_TRUE(document);
    ASSERT_EQ(document->numPages(), 1);
    const std::unique_ptr<Poppler::Page> page = document->page(0);
    const std::vector<std::unique_ptr<Poppler::TextBox>> boxes = page->textList();
    ASSERT_FALSE(boxes.empty());
    QRectF bounds;
    for (const std::unique_ptr<Poppler::TextBox>& box : boxes)
        bounds |= box->boundingBox();
    EXPECT_GE(bounds.left(), 0);
    EXPECT_LE(bounds.right(), kPortraitPageWidth);
}

TEST_F(PdfExport, UnwantedPartsFailuresAndFallbacks)
{
    // 400 x 300 pixels at 200 dpi are 144 x 108 points: the scan sets its own page size, not the
    // paper of invoice type 1.
    Store("inv/scan.png", Png(QSize(400, 300), 200));       // a PNG scan still makes a page
    Store("inv/garbage.jpg", QByteArray("not a picture"));  // the face stands in
    Store("vou/garbage.jpg", QByteArray("not a picture"));
    Store("vou/ok.jpg", Jpeg(QSize(100, 100), 300));
    // Cut JPEGs, the end marker put back: a reader would draw their lower rows blank.
    const QByteArray scan = testsupport::ScanJpeg(800, 600, 0);
    const QByteArray cut = scan.left(scan.size() * 3 / 4) + QByteArray("\xFF\xD9", 2);
    Store("inv/cut.jpg", cut);
    Store("vou/cut.jpg", cut);
    // Downloaded whole, but no PDF: not a failed download.
    Store("vou/damaged.pdf", QByteArray("%PDF-1.4\n1 0 obj <<"));
    // Only vouchers are reported, each with its own reason: not delivered, delivered but
    // unreadable, or a broken PDF. The second invoice's voucher is good, so number 2 is absent.
    // The unreadable invoice pictures are replaced by faces without a failure.
    const QStringList voucherFailures{QStringLiteral("第 1 张 查验凭证: 下载失败"),
                                      QStringLiteral("第 3 张 查验凭证: 不是可读的图片"),
                                      QStringLiteral("第 4 张 查验凭证: 不是可读的图片"),
                                      QStringLiteral("第 5 张 查验凭证: PDF已损坏")};
    const std::vector<InvoiceInfo> invoices{Invoice(1, "inv/scan.png", "vou/missing.jpg"), Invoice(1, {}, "vou/ok.jpg"),
                                            Invoice(1, "inv/garbage.jpg", "vou/garbage.jpg"), Invoice(1, "inv/cut.jpg", "vou/cut.jpg"),
                                            Invoice(1, {}, "vou/damaged.pdf")};
    ExportRun run = Export(Kind::OnePdf, Job(Kind::OnePdf, invoices, QStringLiteral("all.pdf")));
    EXPECT_EQ(run.outcome, JobOutcome::Completed);
    EXPECT_EQ(run.failures, voucherFailures);
    std::vector<PageInfo> pages = Pages(folder + QStringLiteral("/all.pdf"));
    // Five invoice pages and the one good voucher. Unlike an attachment, a voucher that fails
    // leaves no placeholder.
    ASSERT_EQ(pages.size(), 6u);
    ExpectSize(pages[0], 144, 108, "PNG scan at 200 dpi");
    ExpectSize(pages[1], 680.31, 396.85, "face of an invoice without a picture");
    ExpectSize(pages[2], kPortraitPageWidth, kPortraitPageHeight, "voucher");
    ExpectSize(pages[3], 680.31, 396.85, "face for an unreadable picture");
    ExpectSize(pages[4], 680.31, 396.85, "face for a cut picture");
    ExpectSize(pages[5], 680.31, 396.85, "face of the invoice with the damaged voucher");

    // Forgets the first run's requests, so that the download list below shows the second run
    // alone: without invoice pages, no invoice picture is fetched.
    server.clearRequests();
    run = Export(Kind::OnePdf, Job(Kind::OnePdf, invoices, QStringLiteral("vouchers.pdf"), false));
    EXPECT_EQ(run.failures, voucherFailures);
    pages = Pages(folder + QStringLiteral("/vouchers.pdf"));
    ASSERT_EQ(pages.size(), 1u);
    ExpectSize(pages[0], kPortraitPageWidth, kPortraitPageHeight, "voucher alone");
    EXPECT_EQ(Downloaded(), (std::vector<std::string>{"vou/missing.jpg", "vou/ok.jpg", "vou/garbage.jpg", "vou/cut.jpg", "vou/damaged.pdf"}));
}

// Three runs in a row, and their order matters: the first must leave "older" in the target, the
// second fails on another path, and only the last replaces the target with a real PDF.
TEST_F(PdfExport, NothingToExportOrUnwritableKeepsTheOlderFile)
{
    const QString target = folder + QStringLiteral("/old.pdf");
    ASSERT_TRUE(pdftest::WriteFile(target, "older"));
    ExportRun run = Export(Kind::OnePdf, Job(Kind::OnePdf, {Invoice(10, "inv/1.jpg")}, QStringLiteral("old.pdf"), false, false, false));
    // Nothing asked of the invoice: no box, the tally names it with why for the end text.
    EXPECT_EQ(run.outcome, JobOutcome::Completed);
    EXPECT_TRUE(run.boxes.isEmpty()) << run.boxes.join(u'|').toStdString();
    EXPECT_EQ(run.tally.written, 0);
    ASSERT_EQ(run.tally.unwritten.size(), 1u);
    EXPECT_EQ(run.tally.unwritten[0].why, QStringLiteral("没有所选的文件"));
    EXPECT_EQ(pdftest::ReadFile(target), "older");
    EXPECT_TRUE(Downloaded().empty());

    // The folder in this path does not exist, so the write fails. The job then ends as Stopped
    // with one message, and nothing is opened although opening was asked for.
    ExportJob job = Job(Kind::OnePdf, {Invoice(10, {})}, QStringLiteral("missing-folder/x.pdf"));
    job.m_bOpenAfterExport = true;
    run = Export(Kind::OnePdf, job);
    EXPECT_EQ(run.outcome, JobOutcome::Stopped);
    ASSERT_EQ(run.boxes.size(), 1);
    EXPECT_TRUE(run.boxes[0].startsWith(QStringLiteral("导出文件写入失败: "))) << run.boxes[0].toStdString();
    EXPECT_TRUE(run.opened.isEmpty());

    job = Job(Kind::OnePdf, {Invoice(10, {})}, QStringLiteral("old.pdf"));
    job.m_bOpenAfterExport = true;
    run = Export(Kind::OnePdf, job);
    EXPECT_EQ(run.outcome, JobOutcome::Completed);
    EXPECT_EQ(run.opened, QStringList{target});
    EXPECT_EQ(Pages(target).size(), 1u);
    // The mask leaves only the bit for reading by others, so the remaining permissions do not
    // affect the check.
    EXPECT_EQ(QFile::permissions(target) & QFileDevice::ReadOther, QFileDevice::ReadOther);
}

TEST_F(PdfExport, TheWorkerWritesTheFileBeforeTheWindowHearsTheJobEnded)
{
    // Writing and syncing a large file takes as long as its bytes take to reach the disk: the
    // worker does it, while the window keeps painting. When the GUI thread hears that the worker
    // returned, the file is already there, whole.
    const QString target = folder + QStringLiteral("/early.pdf");
    testsupport::ScopedMessageResponder boxes;
    FailureReporter failures;
    CDlgProgress dialog;
    ProgressJobRunner runner(dialog);
    PerInvoiceTally tally;
    // Empty means the signal never came, which is different from 0, the count Pages gives for a
    // file that is missing or unreadable at that moment.
    std::optional<size_t> pagesWhenTheWorkerReturned;
    // The job is run by hand here because this slot must be connected before it starts. With the
    // dialog as context the slot runs in the dialog's thread, and it counts the pages before it
    // closes the dialog, so nothing done after the dialog closes can affect the count.
    QObject::connect(&runner, &ProgressJobRunner::workerFinished, &dialog, [&] {
        pagesWhenTheWorkerReturned = Pages(target).size();
        if (dialog.isVisible())
            dialog.accept();
    });
    const JobOutcome outcome = CreateExportPdf(Job(Kind::OnePdf, {Invoice(10, {}), Invoice(10, {})}, QStringLiteral("early.pdf")),
                                               document, runner, failures, tally);
    EXPECT_EQ(outcome, JobOutcome::Completed);
    ASSERT_TRUE(pagesWhenTheWorkerReturned.has_value());
    EXPECT_EQ(*pagesWhenTheWorkerReturned, 2u);
    // The same count once the call has returned shows that ending the job left the file whole.
    EXPECT_EQ(Pages(target).size(), 2u);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
}

TEST_F(PdfExport, AttachmentListRefusedShowsTheMessageOncePerInvoice)
{
    // Has to be queued before the attachment list below: the first invoice then gets the refusal
    // and the second gets the list with a.jpg.
    server.queueAnswer("/agent/bill/invoice/selAnnex", standin::ScriptedAnswer::Json(R"({"code":5,"msg":"附件查询失败"})"));
    QueueAttachments({"ann/a.jpg"});
    Store("ann/a.jpg", Jpeg(QSize(200, 100), 100));
    const ExportRun run = Export(Kind::OnePdf, Job(Kind::OnePdf, {Invoice(10, {}, {}, "1"), Invoice(10, {}, {}, "2")},
                                             QStringLiteral("annex.pdf"), false));
    EXPECT_EQ(run.outcome, JobOutcome::Completed);
    EXPECT_EQ(run.boxes, QStringList{QStringLiteral("附件查询失败")});
    // The one page is the second invoice's attachment. The refused list adds no placeholder and
    // does not stop the job.
    EXPECT_EQ(Pages(folder + QStringLiteral("/annex.pdf")).size(), 1u);
}

}  // namespace
}  // namespace fileexport
