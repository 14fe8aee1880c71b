// The exports of one PDF file and of one image file per invoice against the stand-in: names,
// conflicts, companions and what is opened, read back with Poppler and Qt.
#include "FileExportFixture.h"

#include "support/Waits.h"
#include "uikit/CDlgCopyFile.h"
#include "webservice/TransferLimits.h"

#include <QFile>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPushButton>

#include <sys/stat.h>

namespace fileexport {
namespace {

constexpr int kReplace = CDlgCopyFile::ChoiceReplace;
constexpr int kSkip = CDlgCopyFile::ChoiceSkip;
constexpr int kNewName = CDlgCopyFile::ChoiceNewName;

// The process's umask for as long as the object lives.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : m_previous(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_previous); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t m_previous;
};

// The permission bits of a file as the system reports them.
mode_t ModeOf(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

class PerInvoiceFiles : public FileExportTest {
protected:
    QStringList Files() const { return QDir(folder).entryList(QDir::Files, QDir::Name); }
    QString In(const QString& name) const { return folder + QLatin1Char('/') + name; }
    int PdfPages(const QString& name) const
    {
        const std::unique_ptr<Poppler::Document> document = pdftest::LoadPdf(In(name));
        return document ? document->numPages() : -1;
    }
    // Three invoices: the second with a PDF voucher, the third with two attachments.
    std::vector<InvoiceInfo> ThreeInvoices()
    {
        Store("inv/1.jpg", Jpeg(QSize(908, 530), 96));
        Store("inv/2.pdf", Pdf({QSizeF(300, 200), QSizeF(500, 500)}));
        Store("vou/2.pdf", Pdf({QSizeF(400, 400)}));
        Store("ann/a.pdf", Pdf({QSizeF(72, 144)}));
        Store("ann/b.png", Png(QSize(20, 20), 96));
        return {Invoice(10, "inv/1.jpg"), Invoice(10, "inv/2.pdf", "vou/2.pdf"), Invoice(10, {}, {}, "7", 4)};
    }
};

TEST_F(PerInvoiceFiles, PdfFilesNamesCompanionsAndOpening)
{
    const std::vector<InvoiceInfo> invoices = ThreeInvoices();
    QueueAttachments({"ann/a.pdf", "ann/b.png"});
    ExportJob job = Job(Kind::PdfFiles, invoices, QStringLiteral("inv"));
    job.m_bOpenAfterExport = true;
    const ExportRun run = Export(Kind::PdfFiles, job);
    EXPECT_EQ(run.outcome, JobOutcome::Completed);
    EXPECT_TRUE(run.failures.isEmpty()) << run.failures.join('|').toStdString();
    EXPECT_EQ(Files(), (QStringList{"inv0001.pdf", "inv0002.pdf", "inv0002_查验凭证.pdf", "inv0003.pdf", "inv0003_附件1.pdf",
                                    "inv0003_附件2_png不能转PDF文件.pdf"}));
    for (const QString& name : Files())
        EXPECT_EQ(PdfPages(name), 1) << name.toStdString();
    // The voucher PDF is the service's own file.
    EXPECT_EQ(pdftest::ReadFile(In("inv0002_查验凭证.pdf")), Pdf({QSizeF(400, 400)}));
    EXPECT_EQ(run.opened, (QStringList{In("inv0001.pdf"), In("inv0002.pdf"), In("inv0003.pdf"), In("inv0003_附件1.pdf")}));
    const std::unique_ptr<Poppler::Document> invoice2 = pdftest::LoadPdf(In("inv0002.pdf"));
    ASSERT_TRUE(invoice2);
    EXPECT_NEAR(invoice2->page(0)->pageSizeF().width(), 300, 0.05) << "the PDF invoice's first page";
}

TEST_F(PerInvoiceFiles, ConflictsKeepBothApplyToAllSkipAndCancel)
{
    const std::vector<InvoiceInfo> invoices = ThreeInvoices();
    ExportJob job = Job(Kind::PdfFiles, invoices, QStringLiteral("inv"), true, true, false);
    ASSERT_EQ(Export(Kind::PdfFiles, job).outcome, JobOutcome::Completed);

    ExportRun run = Export(Kind::PdfFiles, job, {{kNewName, true}});
    EXPECT_EQ(run.outcome, JobOutcome::Completed);
    EXPECT_EQ(run.conflicts, QStringList{"inv0001.pdf -> " + In("inv0001(副).pdf")});
    run = Export(Kind::PdfFiles, job, {{kNewName, true}});
    EXPECT_EQ(run.conflicts, QStringList{"inv0001.pdf -> " + In("inv0001(副2).pdf")});
    EXPECT_EQ(Files(), (QStringList{"inv0001(副).pdf", "inv0001(副2).pdf", "inv0001.pdf", "inv0002(副).pdf", "inv0002(副)_查验凭证.pdf",
                                    "inv0002(副2).pdf", "inv0002(副2)_查验凭证.pdf", "inv0002.pdf", "inv0002_查验凭证.pdf",
                                    "inv0003(副).pdf", "inv0003(副2).pdf", "inv0003.pdf"}));

    // Skipping writes and fetches nothing of the invoice, and the progress still reaches the end.
    server.clearRequests();
    run = Export(Kind::PdfFiles, job, {{kSkip, true}});
    EXPECT_EQ(run.outcome, JobOutcome::Completed);
    EXPECT_TRUE(Downloaded().empty());
    EXPECT_EQ(Files().size(), 12);
    // None of them counts as exported, each for the namesake kept.
    EXPECT_EQ(run.tally.written, 0);
    ASSERT_EQ(run.tally.unwritten.size(), 3u);
    for (const PerInvoiceTally::Unwritten& skipped : run.tally.unwritten)
        EXPECT_EQ(skipped.why, QStringLiteral("已跳过同名文件"));

    // Cancelling the dialog ends the export at once.
    run = Export(Kind::PdfFiles, job, {{kReplace, false}, {kReplace, false, true}});
    EXPECT_EQ(run.outcome, JobOutcome::Stopped);
    EXPECT_EQ(run.conflicts.size(), 2);
}

TEST_F(PerInvoiceFiles, TakenCompanionIsAskedAndReplacedPictureNeverStale)
{
    Store("inv/1.jpg", Jpeg(QSize(908, 530), 96));
    Store("vou/1.pdf", Pdf({QSizeF(400, 400)}));
    ASSERT_TRUE(pdftest::WriteFile(In("inv0001_查验凭证.pdf"), "mine"));
    ExportJob job = Job(Kind::PdfFiles, {Invoice(10, "inv/1.jpg", "vou/1.pdf")}, QStringLiteral("inv"));
    ExportRun run = Export(Kind::PdfFiles, job, {{kSkip, false}});
    EXPECT_EQ(run.conflicts, QStringList{"inv0001_查验凭证.pdf -> " + In("inv0001_查验凭证(副).pdf")});
    EXPECT_EQ(pdftest::ReadFile(In("inv0001_查验凭证.pdf")), "mine");
    EXPECT_EQ(PdfPages(QStringLiteral("inv0001.pdf")), 1);

    // Replacing after a failed download writes the face, never the file that was there.
    server.context().files.remove("inv/1.jpg");
    run = Export(Kind::PdfFiles, Job(Kind::PdfFiles, {Invoice(10, "inv/1.jpg")}, QStringLiteral("inv")), {{kReplace, false}});
    EXPECT_EQ(run.outcome, JobOutcome::Completed);
    const std::unique_ptr<Poppler::Document> document = pdftest::LoadPdf(In("inv0001.pdf"));
    ASSERT_TRUE(document);
    const QImage page = document->page(0)->renderToImage(20, 20);
    EXPECT_NE(page.pixelColor(2, 2), QColor(Qt::red)) << "the old scan's red corner is gone";

    Store("inv/img.jpg", Jpeg(QSize(300, 200), 300));
    server.context().files.remove("inv/img.jpg");
    ASSERT_TRUE(pdftest::WriteFile(In("pic0001.jpg"), Jpeg(QSize(300, 200), 300)));
    run = Export(Kind::Images, Job(Kind::Images, {Invoice(10, "inv/img.jpg")}, QStringLiteral("pic")), {{kReplace, false}});
    const QImage face(In("pic0001.jpg"));
    ASSERT_FALSE(face.isNull());
    EXPECT_GT(face.width(), 2000) << "the drawn face at 300 dpi";
}

TEST_F(PerInvoiceFiles, ImagesKeepBytesDrawFacesAndOpenTheFirstVoucher)
{
    const QByteArray scan = Jpeg(QSize(300, 200), 300);
    const QByteArray pngAttachment = Png(QSize(20, 20), 96);
    const QByteArray voucherJpg = Jpeg(QSize(50, 50), 300);
    Store("inv/1.jpg", scan);
    Store("vou/1.pdf", Pdf({QSizeF(72, 72)}));
    Store("vou/2.jpg", voucherJpg);
    Store("ann/a.png", pngAttachment);
    Store("ann/b.jpg", QByteArray("not a picture"));
    Store("inv/4.jpg", scan);
    QueueAttachments({"ann/a.png", "ann/b.jpg", "ann/c.ofd"});
    const ScopedUmask umask(022);
    ExportJob job = Job(Kind::Images,
                        {Invoice(10, "inv/1.jpg", "vou/1.pdf", "5"), Invoice(10, {}, "vou/2.jpg"),
                         Invoice(10, "inv/4.jpg", {}, {}, 4)},
                        QStringLiteral("pic"));
    job.m_bOpenAfterExport = true;
    const ExportRun run = Export(Kind::Images, job);
    EXPECT_EQ(run.outcome, JobOutcome::Completed);
    EXPECT_EQ(Files(), (QStringList{"pic0001.jpg", "pic0001_查验凭证.jpg", "pic0001_附件1_png不能转JPG.jpg", "pic0001_附件2.jpg",
                                    "pic0002.jpg", "pic0002_查验凭证.jpg", "pic0003.jpg"}));
    EXPECT_EQ(run.failures, QStringList{QStringLiteral("第 1 张 附件3: 下载失败")});
    // An invoice one of whose files failed still counts: the box names what is missing.
    EXPECT_EQ(run.tally.written, 3);
    EXPECT_TRUE(run.tally.unwritten.empty());
    EXPECT_EQ(pdftest::ReadFile(In("pic0001.jpg")), scan);
    EXPECT_EQ(pdftest::ReadFile(In("pic0001_附件1_png不能转JPG.jpg")), pngAttachment);
    EXPECT_EQ(pdftest::ReadFile(In("pic0001_附件2.jpg")), "not a picture");
    EXPECT_EQ(pdftest::ReadFile(In("pic0002_查验凭证.jpg")), voucherJpg);
    EXPECT_EQ(QImage(In("pic0001_查验凭证.jpg")).size(), QSize(300, 300)) << "the voucher PDF's page at 300 dpi";
    EXPECT_GT(QImage(In("pic0003.jpg")).width(), 2000) << "a hand-entered invoice is drawn";
    EXPECT_EQ(Downloaded(), (std::vector<std::string>{"inv/1.jpg", "vou/1.pdf", "ann/a.png", "ann/b.jpg", "ann/c.ofd", "vou/2.jpg"}));
    EXPECT_EQ(run.opened, QStringList{In("pic0001_查验凭证.jpg")});
    // Every exported picture is the user's file like any other: readable by whom the umask allows.
    for (const QString& name : Files())
        EXPECT_EQ(ModeOf(In(name)), mode_t(0644)) << name.toStdString();
}

TEST_F(PerInvoiceFiles, WithoutAProgramForTheFilesOneBoxNamesTheFile)
{
    const std::vector<InvoiceInfo> invoices = ThreeInvoices();
    QueueAttachments({"ann/a.pdf", "ann/b.png"});
    ExportJob job = Job(Kind::PdfFiles, invoices, QStringLiteral("inv"));
    job.m_bOpenAfterExport = true;
    desktopOpens = false;
    const ScopedUmask umask(022);
    const ExportRun run = Export(Kind::PdfFiles, job);
    EXPECT_EQ(run.outcome, JobOutcome::Completed);
    EXPECT_EQ(run.opened, QStringList{In("inv0001.pdf")});
    ASSERT_EQ(run.boxes.size(), 1) << run.boxes.join('|').toStdString();
    EXPECT_TRUE(run.boxes[0].contains(In("inv0001.pdf"))) << run.boxes[0].toStdString();
    for (const QString& name : Files())
        EXPECT_EQ(ModeOf(In(name)), mode_t(0644)) << name.toStdString();
}

// Transfer bounds past the suite's patience while the object lives, so that only a cancel can end
// a stalled download within it.
class BoundsPastPatience {
public:
    BoundsPastPatience() : m_previous(webservice::SetTransferLimits(Patient())) {}
    ~BoundsPastPatience() { webservice::SetTransferLimits(m_previous); }
    BoundsPastPatience(const BoundsPastPatience&) = delete;
    BoundsPastPatience& operator=(const BoundsPastPatience&) = delete;

private:
    static webservice::TransferLimits Patient()
    {
        const std::chrono::milliseconds beyond = 2 * std::chrono::milliseconds(testsupport::kPatientMs);
        webservice::TransferLimits limits = webservice::CurrentTransferLimits();
        limits.slowDownloadTime = std::chrono::duration_cast<std::chrono::seconds>(beyond);
        limits.downloadTotal = beyond;
        return limits;
    }

    webservice::TransferLimits m_previous;
};

// A download that only trickles (a stalled service) would hold the export for as long as the
// transfer bounds allow; the cancel ends it at once. The invoice whose download was stopped is
// left out, with no face standing in for its scan and no failure listed, while the files written
// before stay.
TEST_F(PerInvoiceFiles, CancelDuringAStalledDownloadEndsItAndStopsEveryKind)
{
    const BoundsPastPatience bounds;
    std::vector<InvoiceInfo> invoices;
    for (int i = 1; i <= 5; ++i) {
        const std::string path = "inv/" + std::to_string(i) + ".jpg";
        Store(path, Jpeg(QSize(300, 200), 300));
        invoices.push_back(Invoice(10, QString::fromStdString(path)));
    }
    for (const Kind kind : {Kind::Images, Kind::PdfFiles, Kind::OnePdf}) {
        SCOPED_TRACE(int(kind));
        server.queueAnswer("/download/downloadImg", standin::ScriptedAnswer::PassThrough());
        server.queueAnswer("/download/downloadImg", standin::ScriptedAnswer::Trickle(std::chrono::milliseconds(200)));
        server.clearRequests();
        bool cancelled = false;
        QElapsedTimer sinceCancel;
        ExportJob job = Job(kind, invoices, QStringLiteral("c"));
        job.m_bOpenAfterExport = true;
        const ExportRun run = Export(kind, job, {}, [&](CDlgProgress& dialog) {
            if (!cancelled && Downloaded().size() == 2) {
                cancelled = true;
                sinceCancel.start();
                dialog.findChild<QPushButton*>()->click();
            }
        });
        ASSERT_TRUE(cancelled);
        EXPECT_LT(sinceCancel.elapsed(), testsupport::kPatientMs) << "the stalled download held the export";
        EXPECT_EQ(run.outcome, JobOutcome::Stopped);
        EXPECT_EQ(Downloaded().size(), 2u);
        EXPECT_TRUE(run.failures.isEmpty()) << run.failures.join('|').toStdString();
        if (kind == Kind::OnePdf) {
            // The document is saved with the pages so far and opened.
            EXPECT_EQ(PdfPages(QStringLiteral("c")), 1);
            EXPECT_EQ(run.opened, QStringList{In(QStringLiteral("c"))});
            continue;
        }
        const QString ending = kind == Kind::Images ? QStringLiteral(".jpg") : QStringLiteral(".pdf");
        EXPECT_EQ(QDir(folder).entryList({"c*" + ending}, QDir::Files, QDir::Name), QStringList{"c0001" + ending});
        if (kind == Kind::Images)
            EXPECT_TRUE(run.opened.isEmpty());
        else
            EXPECT_EQ(run.opened.size(), 1);
    }
}

}  // namespace
}  // namespace fileexport
