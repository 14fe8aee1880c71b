// The image road against the demo stand-in: the picked files prepared under the host's progress
// dialog, the copies' names and kinds, the upload batches and the host's timers.

#include "CaptureFixture.h"
#include "foundation/WorkerFailure.h"
#include "foundation/CCommonTool.h"
#include "platform/Clock.h"
#include "platform/BoundedThread.h"
#include "platform/PooledThreads.h"
#include "shell/CParvaneSysAgentDoc.h"
#include "shell/FakeShellServices.h"
#include "support/BusyPageHelper.h"
#include "support/HeldAddressSpace.h"
#include "support/NoisyPicture.h"
#include "support/CostlyPdfPages.h"
#include "support/HandMadeXlsx.h"
#include "support/FakePageHelper.h"
#include "support/FileBytes.h"
#include "support/HaruPdfBytes.h"
#include "support/JpegBytes.h"
#include "support/JpegScans.h"
#include "support/PdfObjects.h"
#include "support/ScannedPagePdf.h"
#include "support/ReleaseAfterPatience.h"
#include "support/StalledShare.h"
#include "support/TestEnvironment.h"
#include "support/ThreadsCannotStart.h"
#include "support/ValidJpegs.h"
#include "imaging/CRawImage.h"
#include "imaging/ImageFetcher.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using capturetest::CaptureFixture;

namespace {

constexpr const char* kBillUpload = "/agent/bill/invoice/inputInvoiceReimb";
constexpr const char* kPurchaseUpload = "/invoicepur/inputInvoicePur";

using Timers = std::vector<std::pair<int, int>>;

// A PDF of one blank page, as small as a real one gets.
QByteArray OnePagePdf()
{
    HPDF_Doc doc = HPDF_New(testsupport::IgnoreHpdfError, nullptr);
    HPDF_AddPage(doc);
    return QByteArray::fromStdString(testsupport::SavedPdf(doc));
}

// A PNG whose header declares a picture of width x height over the few bytes of a small one: a
// picture too large to decode, told by its header alone.
QByteArray PngDeclaring(quint32 width, quint32 height)
{
    QImage small(4, 4, QImage::Format_RGB32);
    small.fill(Qt::gray);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "PNG");
    // The header chunk's data follow the 8-byte signature, its length and its type.
    constexpr int kHeaderData = 16;
    for (int i = 0; i < 4; ++i) {
        png[kHeaderData + i] = char(width >> (24 - 8 * i));
        png[kHeaderData + 4 + i] = char(height >> (24 - 8 * i));
    }
    quint32 crc = 0xFFFFFFFFu;
    for (int i = kHeaderData - 4; i < kHeaderData + 13; ++i) {
        crc ^= uchar(png[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    for (int i = 0; i < 4; ++i)
        png[kHeaderData + 13 + i] = char(crc >> (24 - 8 * i));
    return png;
}

class ImageRoad : public CaptureFixture {
protected:
    void SetUp() override
    {
        CaptureFixture::SetUp();
        progressTimer.callOnTimeout([this] {
            if (controller->OnProgressTimer())
                progressTimer.stop();
        });
    }
    void TearDown() override
    {
        controller.reset();  // its workers end before the document goes
        CaptureFixture::TearDown();
    }

    CaptureController& imageHost(CaptureFamily family)
    {
        CaptureController& capture = useHost(family);
        host->document = &document;
        // The host's timer 4, ticking fast: the progress dialog may close once no worker runs.
        host->onTimer = [this](int timerId, int) {
            if (timerId != CaptureHost::kProgressTimer)
                return;
            runningWhenTimer4Started = controller->m_nRunningWorkers;
            progressTimer.start(20);
        };
        return capture;
    }

    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder + u'/' + name;
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }
    // An OFD package holding its main document.
    QString ofdPackage(const QString& name)
    {
        const QString path = folder + u'/' + name;
        EXPECT_TRUE(testsupport::HandMadeXlsx().member(QStringLiteral("OFD.xml"), "<ofd:OFD xmlns:ofd=\"http://www.ofdspec.org/2016\"/>").write(path));
        return path;
    }
    QString picture(const QString& name, const char* format)
    {
        if (QByteArray(format) == "JPEG")
            return file(name, QByteArray::fromStdString(testsupport::JpegBytes(60, 40)));
        QImage image(60, 40, QImage::Format_RGB32);
        image.fill(Qt::darkMagenta);
        const QString path = folder + u'/' + name;
        EXPECT_TRUE(image.save(path, format));
        return path;
    }

    // Upload requests of a path: origFileName -> name of the file part.
    std::map<std::string, std::string> uploadedFiles(const char* path) const
    {
        std::map<std::string, std::string> files;
        for (const auto& request : server.requestsFor(path)) {
            const auto parts = request.files();
            files[request.text("origFileName").value_or("")] = parts.empty() ? "" : parts.front()->fileName;
        }
        return files;
    }
    // Holds the uploads of a path in rounds of two (the last round may be short), so each round
    // has one request of each of two upload workers: a worker sends its next file only after the
    // service answered the last. The rounds then tell which files shared a worker.
    void uploadInRoundsOfTwo(const char* path, size_t total)
    {
        standin::Handler real = server.handler(path);
        server.addHandler(path, [this, real, total](const standin::RecordedRequest& request, standin::ServiceContext& context) {
            std::unique_lock lock(roundMutex);
            const size_t arrival = roundArrivals++;
            const size_t round = arrival / 2;
            if (rounds.size() <= round)
                rounds.resize(round + 1);
            rounds[round].insert(request.text("origFileName").value_or(""));
            roundFilled.notify_all();
            roundFilled.wait_for(lock, std::chrono::seconds(5), [&] { return roundArrivals >= std::min(total, 2 * round + 2); });
            lock.unlock();
            return real(request, context);
        });
    }

    std::mutex roundMutex;
    std::condition_variable roundFilled;
    size_t roundArrivals = 0;
    std::vector<std::set<std::string>> rounds;

    const platform::TestClock clock{QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 67))};
    testsupport::ScopedFilePicker picker;
    FakeShellServices services;
    CParvaneSysAgentDoc document{services};
    QTimer progressTimer;
    int runningWhenTimer4Started = -1;
    const QString folder = testsupport::FreshFolder(QStringLiteral("picked"));
};

TEST_F(ImageRoad, OnePdfIsCopiedUnderTheClocksNameAndSentInOneBatch)
{
    imageHost(CaptureFamily::BillInvoiceList);
    const QString pdf = file(QStringLiteral("发票.pdf"), OnePagePdf());
    picker.queueOpen({pdf});
    controller->OnBnClickedImageFiles();

    ASSERT_EQ(picker.openRequests().size(), 1u);
    EXPECT_EQ(picker.openRequests().front().filter, CaptureController::ImageFileFilter());
    EXPECT_TRUE(picker.openRequests().front().multiple);
    EXPECT_EQ(host->refreshes, std::vector<ListRefreshSteps>{ListRefreshStep::ResetCheckFilter});
    // The bill's dialog stayed open until the batch had ended.
    EXPECT_EQ(controller->m_nRunningWorkers, 0);
    EXPECT_FALSE(host->progress.isVisible());
    EXPECT_EQ(uploadedFiles(kBillUpload), (std::map<std::string, std::string>{{"发票.pdf", "2024010203040567_Mi.pdf"}}));
    EXPECT_EQ(runningWhenTimer4Started, 1);
    EXPECT_EQ(host->timers, (Timers{{CaptureHost::kProgressTimer, 1200},
                                    {CaptureHost::kPollTimer, 2000},
                                    {CaptureHost::kPollTimer, 2000}}));
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(ImageRoad, FiveFilesGoInBatchesOfThreeAndTwoImagesAsJpegCopies)
{
    imageHost(CaptureFamily::BillInvoiceList);
    std::vector<std::pair<int, int>> ends;  // running count at each worker's end
    QObject::connect(controller.get(), &CaptureController::workerEnded,
                     [&] { ends.emplace_back(controller->m_nRunningWorkers, 0); });
    picker.queueOpen({picture(QStringLiteral("a.jpg"), "JPEG"), picture(QStringLiteral("INVOICE.JPEG"), "JPEG"),
                      picture(QStringLiteral("scan.tif"), "TIFF"), picture(QStringLiteral("b.PNG"), "PNG"),
                      ofdPackage(QStringLiteral("c.ofd"))});
    uploadInRoundsOfTwo(kBillUpload, 5);
    controller->OnBnClickedImageFiles();

    EXPECT_EQ(runningWhenTimer4Started, 2);
    EXPECT_EQ(ends, (std::vector<std::pair<int, int>>{{1, 0}, {0, 0}}));
    EXPECT_FALSE(host->progress.isVisible());
    const auto files = uploadedFiles(kBillUpload);
    ASSERT_EQ(files.size(), 5u);
    for (const char* image : {"a.jpg", "INVOICE.JPEG", "scan.tif", "b.PNG"}) {
        SCOPED_TRACE(image);
        ASSERT_TRUE(files.count(image));
        EXPECT_TRUE(QString::fromStdString(files.at(image)).endsWith("_Mi.jpg"));
    }
    EXPECT_TRUE(QString::fromStdString(files.at("c.ofd")).endsWith("_Mi.ofd"));
    // The first worker took a, INVOICE and scan in turn, the second b and c.
    EXPECT_EQ(rounds, (std::vector<std::set<std::string>>{{"a.jpg", "b.PNG"}, {"INVOICE.JPEG", "c.ofd"}, {"scan.tif"}}));
    for (const auto& invoice : added())
        EXPECT_EQ(invoice.collectionType, 5);
    EXPECT_EQ(added().size(), 5u);
}

TEST_F(ImageRoad, ACancelledDialogShowsNoProgressAndSetsNoTimer)
{
    struct Case {
        CaptureFamily family;
        ListRefreshSteps refresh;
    };
    for (const Case& c : {Case{CaptureFamily::BillInvoiceList, ListRefreshStep::ResetCheckFilter},
                          Case{CaptureFamily::PurchasePage,
                               ListRefreshStep::ClearFilterTexts | ListRefreshStep::SelectFirstFilters}}) {
        imageHost(c.family);
        picker.queueOpen({});
        controller->OnBnClickedImageFiles();
        EXPECT_EQ(host->refreshes, std::vector<ListRefreshSteps>{c.refresh});
        EXPECT_TRUE(host->timers.empty());
        EXPECT_EQ(controller->m_nRunningWorkers, 0);
    }
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(ImageRoad, ThePurchasePageSendsOneBatchAndNamesTheFileItCouldNotRead)
{
    imageHost(CaptureFamily::PurchasePage);
    picker.queueOpen({picture(QStringLiteral("a.jpg"), "JPEG"), file(QStringLiteral("broken.jpg"), "not a picture"),
                      picture(QStringLiteral("b.bmp"), "BMP"), file(QStringLiteral("c.pdf"), OnePagePdf())});
    controller->OnBnClickedImageFiles();
    EXPECT_FALSE(host->progress.isVisible()) << "closed by itself once the files were prepared";
    ASSERT_TRUE(waitForWorkers());

    std::set<std::string> sent;
    for (const auto& [name, part] : uploadedFiles(kPurchaseUpload))
        sent.insert(name);
    EXPECT_EQ(sent, (std::set<std::string>{"a.jpg", "b.bmp", "c.pdf"}));
    EXPECT_TRUE(server.requestsFor(kBillUpload).empty());
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("broken.jpg（不是图片）,发票上传失败！")});
    EXPECT_EQ(host->timers, (Timers{{CaptureHost::kPollTimer, 2000}, {CaptureHost::kPollTimer, 2000}}));
    for (const auto& invoice : added())
        EXPECT_TRUE(invoice.purchase);

    // Nothing that could be read: the box comes at once and no batch starts.
    messages.queueAnswer(platform::AnswerOk);
    picker.queueOpen({file(QStringLiteral("empty.png"), "")});
    server.clearRequests();
    controller->OnBnClickedImageFiles();
    EXPECT_EQ(messages.texts().back(), QStringLiteral("empty.png（不是图片）,发票上传失败！"));
    EXPECT_EQ(controller->m_nRunningWorkers, 0);
    EXPECT_EQ(server.requestCount(), 0u);

    // A picture whose data end early, also with its end marker put back, is no picture to send:
    // Qt's decoder would have made its missing rows up in grey. Each is named with the reason.
    QImage noisy(400, 300, QImage::Format_RGB32);
    for (int y = 0; y < noisy.height(); ++y)
        for (int x = 0; x < noisy.width(); ++x)
            noisy.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x ^ y) % 256));
    QByteArray whole;
    QBuffer buffer(&whole);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(noisy.save(&buffer, "JPEG", 95));
    const QByteArray cut = whole.left(whole.size() / 2);
    QByteArray png;
    QBuffer pngBuffer(&png);
    pngBuffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(noisy.save(&pngBuffer, "PNG"));
    messages.queueAnswer(platform::AnswerOk);
    picker.queueOpen({file(QStringLiteral("cut.jpg"), cut), file(QStringLiteral("cut-marked.jpg"), cut + QByteArray("\xFF\xD9", 2)),
                      file(QStringLiteral("cut.png"), png.left(png.size() / 2)), file(QStringLiteral("huge.png"), PngDeclaring(30000, 30000))});
    controller->OnBnClickedImageFiles();
    EXPECT_EQ(messages.texts().back(),
              QStringLiteral("cut.jpg（已损坏）,cut-marked.jpg（已损坏）,cut.png（已损坏）,huge.png（图片过大）,发票上传失败！"));
    EXPECT_EQ(server.requestCount(), 0u);
}

// A preparation of the picked files whose work throws (memory run out) names each file as not
// uploaded, saying why, and sends none; the next pick is prepared and sent.
TEST_F(ImageRoad, APreparationThatThrowsNamesEachFileAndTheNextPickIsSent)
{
    imageHost(CaptureFamily::PurchasePage);
    picker.queueOpen({picture(QStringLiteral("a.jpg"), "JPEG"), picture(QStringLiteral("b.bmp"), "BMP")});
    ThrowInNextWorkOf(QStringLiteral("image import"));
    controller->OnBnClickedImageFiles();
    ASSERT_TRUE(waitForWorkers());
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("a.jpg（内存不足）,b.bmp（内存不足）,发票上传失败！")});
    EXPECT_TRUE(uploadedFiles(kPurchaseUpload).empty());
    EXPECT_EQ(controller->m_nRunningWorkers, 0);

    picker.queueOpen({picture(QStringLiteral("c.jpg"), "JPEG")});
    controller->OnBnClickedImageFiles();
    ASSERT_TRUE(waitForWorkers());
    EXPECT_EQ(uploadedFiles(kPurchaseUpload).size(), 1u);
    EXPECT_EQ(messages.count(), 1);
}

// A PDF or OFD file is opened before it is sent as it is: one that no reader opens (cut, not
// what its name says, an OFD package without its main document) is named in the summary and not
// sent, while the files that open go on.
TEST_F(ImageRoad, ADocumentThatDoesNotOpenIsNamedAndNotSent)
{
    imageHost(CaptureFamily::PurchasePage);
    const QByteArray pdf = OnePagePdf();
    const QString ofd = ofdPackage(QStringLiteral("good.ofd"));
    const QString bare = folder + QStringLiteral("/bare.ofd");
    ASSERT_TRUE(testsupport::HandMadeXlsx().member(QStringLiteral("Doc_0/Document.xml"), "<Document/>").write(bare));
    const QString torn = folder + QStringLiteral("/torn.ofd");
    ASSERT_TRUE(testsupport::HandMadeXlsx().member(QStringLiteral("OFD.xml"), "<ofd:OFD xmlns:ofd=\"x\"><ofd:DocBody>").write(torn));
    messages.queueAnswer(platform::AnswerOk);
    picker.queueOpen({file(QStringLiteral("good.pdf"), pdf), file(QStringLiteral("cut.pdf"), pdf.left(pdf.size() / 2)),
                      file(QStringLiteral("text.pdf"), "%PDF-1.4 no document follows"), ofd, bare, torn});
    controller->OnBnClickedImageFiles();
    ASSERT_TRUE(waitForWorkers());

    std::set<std::string> sent;
    for (const auto& [name, part] : uploadedFiles(kPurchaseUpload))
        sent.insert(name);
    EXPECT_EQ(sent, (std::set<std::string>{"good.pdf", "good.ofd"}));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("cut.pdf（无法打开）,text.pdf（无法打开）,bare.ofd（已损坏）,torn.ofd（已损坏）,发票上传失败！")});
}

// A PDF of one A4 page that is the given scan (2479 x 3508 pixels), as a scanner writes it.
QByteArray ScanPdf(const QByteArray& jpeg)
{
    HPDF_Doc doc = HPDF_New(testsupport::IgnoreHpdfError, nullptr);
    HPDF_Image image = HPDF_LoadJpegImageFromMem(doc, reinterpret_cast<const HPDF_BYTE*>(jpeg.constData()), HPDF_UINT(jpeg.size()));
    HPDF_Page page = HPDF_AddPage(doc);
    HPDF_Page_SetWidth(page, 595);
    HPDF_Page_SetHeight(page, 842);
    HPDF_Page_DrawImage(page, image, 0, 0, 595, 842);
    return QByteArray::fromStdString(testsupport::SavedPdf(doc));
}

// Where a member's compressed data begin, after its local header.
qsizetype MemberDataOffset(const QByteArray& zip, const QByteArray& name)
{
    for (qsizetype at = zip.indexOf(QByteArray("PK\x03\x04", 4)); at >= 0; at = zip.indexOf(QByteArray("PK\x03\x04", 4), at + 4)) {
        const int nameLength = uchar(zip[at + 26]) | (uchar(zip[at + 27]) << 8);
        const int extraLength = uchar(zip[at + 28]) | (uchar(zip[at + 29]) << 8);
        if (zip.mid(at + 30, nameLength) == name)
            return at + 30 + nameLength + extraLength;
    }
    return -1;
}

// A PDF of count small blank pages.
QByteArray SmallPagesPdf(int count)
{
    HPDF_Doc doc = HPDF_New(testsupport::IgnoreHpdfError, nullptr);
    for (int i = 0; i < count; ++i) {
        HPDF_Page page = HPDF_AddPage(doc);
        HPDF_Page_SetWidth(page, 200);
        HPDF_Page_SetHeight(page, 100);
    }
    return QByteArray::fromStdString(testsupport::SavedPdf(doc));
}

// While a document of many pages is checked, the progress dialog shows its pages checked of all,
// in words that fit their line, and the bar moves through the document's share of the files. A
// document of more pages than the check of a whole document may take (10^5 A4 pages of a small
// square each) is refused once its first pages foretell it, named as one of too many pages, not
// as a page too complex, and the files after it are still sent. The check is held to the tests'
// short budgets: 5 s a document holds 0.05 ms a page for these, where an A4 page's walk and its
// drawing at 72 dpi take a few tenths of a millisecond on any machine, while the 6,000 small pages
// take about a second: long enough for the look, every few milliseconds, to see their count move
// on however fast the machine checks a page.
TEST_F(ImageRoad, AManyPageDocumentShowsItsPagesCheckedAndOneOfTooManyPagesIsNamedSo)
{
    const testsupport::ScopedPageBounds bounds(testsupport::ShortPageBudgets());
    imageHost(CaptureFamily::PurchasePage);
    constexpr int kPages = 6000;
    const QString longPdf = file(QStringLiteral("long.pdf"), SmallPagesPdf(kPages));
    const QString many = testsupport::TooManyPagesPdf(testsupport::FreshFolder(QStringLiteral("too-many-pages")));
    ASSERT_FALSE(many.isEmpty());
    messages.queueAnswer(platform::AnswerOk);
    picker.queueOpen({longPdf, many, file(QStringLiteral("one.pdf"), OnePagePdf())});

    const QString ofAll = QStringLiteral("页,共有 %1 页").arg(kPages);
    std::set<QString> pagesShown;
    bool barMoved = false;
    QString notFitting;
    QTimer look;
    look.callOnTimeout([&] {
        QProgressBar* bar = host->progress.findChild<QProgressBar*>();
        if (!host->progress.isVisible() || !bar)
            return;
        for (QLabel* line : host->progress.findChildren<QLabel*>()) {
            const QString text = line->text();
            if (!line->isVisible() || !text.endsWith(ofAll))
                continue;
            pagesShown.insert(text);
            if (line->fontMetrics().horizontalAdvance(text) > line->contentsRect().width())
                notFitting = text;
            // The first of three files: its pages move the bar through the first third.
            if (bar->value() > bar->minimum() && bar->value() < bar->minimum() + (bar->maximum() - bar->minimum()) / 3)
                barMoved = true;
        }
    });
    look.start(5);
    controller->OnBnClickedImageFiles();
    look.stop();
    ASSERT_TRUE(waitForWorkers());

    EXPECT_GE(pagesShown.size(), 2u) << "the pages checked were not shown as they went on";
    EXPECT_TRUE(barMoved) << "the bar stood still while the pages were checked";
    EXPECT_TRUE(notFitting.isEmpty()) << notFitting.toStdString();
    std::set<std::string> sent;
    for (const auto& [name, part] : uploadedFiles(kPurchaseUpload))
        sent.insert(name);
    EXPECT_EQ(sent, (std::set<std::string>{"long.pdf", "one.pdf"}));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("pages-1e5.pdf（页数过多）,发票上传失败！")});
}

// The capture road takes a document only when the viewer would show it: a scan PDF whose page
// JPEG is cut (inside a scan, or before a band's first scan of a progressive picture, the end
// marker put back), whatever its resolution and colours, is what the viewer shows as damaged;
// an OFD package one of whose members does not inflate whole, whose page is cut XML or whose
// picture is a cut JPEG is as unreadable as a torn main document, its central directory and
// "OFD.xml" whole notwithstanding. Each is named in the summary and nothing of them is sent,
// while their whole counterparts, and a scan whose scanner put fill before its restart markers,
// are sent. A scan in another encoding is judged alike, and a page drawing one picture a
// thousand times through nested forms, or filled with tiles of a tenth of a point, is refused
// and named too. Each name says why: damaged, or too complex to show.
TEST_F(ImageRoad, ADocumentWithADamagedPageOrMemberIsNamedAndNotSent)
{
    imageHost(CaptureFamily::PurchasePage);
    const QByteArray endMarker("\xFF\xD9", 2);
    const QByteArray scan = testsupport::ScanJpeg(2479, 3508, 0);
    const QByteArray cutScan = scan.left(scan.size() / 2) + endMarker;
    const QByteArray threeScans = testsupport::ProgressiveJpegCutAfterScans(scan, 3);
    ASSERT_FALSE(threeScans.isEmpty());
    const QByteArray padded = testsupport::JpegWithFillBeforeRestarts(testsupport::JpegWithRestarts(scan), QByteArray(4, '\0'));
    const QByteArray scan200 = testsupport::ScanJpeg(1654, 2339, 0);
    const QByteArray grey = testsupport::GreyJpeg(scan200);

    const QByteArray page = "<ofd:Page xmlns:ofd=\"http://www.ofdspec.org/2016\"><ofd:Content>"
        + QByteArray("<ofd:TextObject ID=\"7\" Boundary=\"10 10 80 6\" Font=\"3\" Size=\"3.5\"><ofd:TextCode X=\"0\" Y=\"3\">goods</ofd:TextCode></ofd:TextObject>")
              .repeated(60)
        + "</ofd:Content></ofd:Page>";
    const QString pageName = QStringLiteral("Doc_0/Pages/Page_0/Content.xml");
    const QString pictureName = QStringLiteral("Doc_0/Res/Image_1.jpg");
    const auto ofd = [&](const QString& name, const QByteArray& pageXml, const QByteArray& picture) {
        const QString path = folder + u'/' + name;
        EXPECT_TRUE(testsupport::HandMadeXlsx()
                        .member(QStringLiteral("OFD.xml"), "<ofd:OFD xmlns:ofd=\"http://www.ofdspec.org/2016\"/>")
                        .member(pageName, pageXml)
                        .member(pictureName, picture)
                        .write(path));
        return path;
    };
    const QString goodOfd = ofd(QStringLiteral("good.ofd"), page, scan200);
    QByteArray package = testsupport::ReadAll(goodOfd);
    const qsizetype pageData = MemberDataOffset(package, pageName.toUtf8());
    ASSERT_GT(pageData, 0);
    for (int i = 20; i < 28; ++i)
        package[pageData + i] = char(package[pageData + i] ^ 0x5A);

    // A scan of another encoding, and one picture drawn a thousand times through nested forms.
    const QByteArray pixels = QByteArray(1654 * 3, '\x40').repeated(2339);
    const QByteArray flate = testsupport::Flated(pixels);
    const auto flatePage = [](const QByteArray& data) {
        return testsupport::PicturePagePdf("/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode", data, 1654, 2339, false);
    };
    messages.queueAnswer(platform::AnswerOk);
    picker.queueOpen({file(QStringLiteral("scan.pdf"), ScanPdf(scan)), file(QStringLiteral("cut-scan.pdf"), ScanPdf(cutScan)),
                      file(QStringLiteral("three-scans.pdf"), ScanPdf(threeScans)), file(QStringLiteral("padded.pdf"), ScanPdf(padded)),
                      file(QStringLiteral("scan-200dpi.pdf"), ScanPdf(scan200)),
                      file(QStringLiteral("cut-200dpi.pdf"), ScanPdf(scan200.left(scan200.size() / 2) + endMarker)),
                      file(QStringLiteral("grey.pdf"), ScanPdf(grey)),
                      file(QStringLiteral("cut-grey.pdf"), ScanPdf(grey.left(grey.size() / 2))), goodOfd,
                      file(QStringLiteral("damaged-page.ofd"), package),
                      ofd(QStringLiteral("cut-page.ofd"), page.left(page.size() / 2), scan200),
                      ofd(QStringLiteral("cut-picture.ofd"), page, scan200.left(scan200.size() / 2) + endMarker),
                      file(QStringLiteral("flate.pdf"), flatePage(flate)),
                      file(QStringLiteral("cut-flate.pdf"), flatePage(flate.left(flate.size() / 2))),
                      file(QStringLiteral("nested-forms.pdf"), testsupport::NestedFormsPdf(scan200, 1654, 2339, 3)),
                      file(QStringLiteral("tiny-tiles.pdf"), testsupport::TinyTilesPdf("0.1"))});
    controller->OnBnClickedImageFiles();
    ASSERT_TRUE(waitForWorkers());

    std::set<std::string> sent;
    for (const auto& [name, part] : uploadedFiles(kPurchaseUpload))
        sent.insert(name);
    EXPECT_EQ(sent, (std::set<std::string>{"scan.pdf", "padded.pdf", "scan-200dpi.pdf", "grey.pdf", "good.ofd", "flate.pdf"}));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("cut-scan.pdf（已损坏）,three-scans.pdf（已损坏）,cut-200dpi.pdf（已损坏）,"
                                                           "cut-grey.pdf（已损坏）,damaged-page.ofd（已损坏）,cut-page.ofd（已损坏）,"
                                                           "cut-picture.ofd（已损坏）,cut-flate.pdf（已损坏）,nested-forms.pdf（页面过于复杂）,"
                                                           "tiny-tiles.pdf（页面过于复杂）,发票上传失败！")});
}

// Progressive JPEGs, as phones, cameras and tools write them, are pictures like any other: sent.
TEST_F(ImageRoad, ProgressiveJpegsAreSent)
{
    imageHost(CaptureFamily::PurchasePage);
    QStringList picked;
    std::set<std::string> names;
    for (const QString& fixture : testsupport::ProgressiveJpegFixtures()) {
        const QString name = QFileInfo(fixture).fileName();
        picked << file(name, testsupport::ReadAll(fixture));
        names.insert(name.toStdString());
    }
    ASSERT_GE(picked.size(), 3);
    picker.queueOpen(picked);
    controller->OnBnClickedImageFiles();
    ASSERT_TRUE(waitForWorkers());
    std::set<std::string> sent;
    for (const auto& [name, part] : uploadedFiles(kPurchaseUpload))
        sent.insert(name);
    EXPECT_EQ(sent, names);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
}

namespace {

QImage NoisyPicture()
{
    return testsupport::NoisyPicture(5);
}

using testsupport::Encoded;

// Resources declaring their picture with a backslash path, as some issuers write it.
const QByteArray kBackslashRes = "<ofd:Res xmlns:ofd=\"http://www.ofdspec.org/2016\"><ofd:MultiMedias><ofd:MultiMedia ID=\"5\" "
                                 "Type=\"Image\"><ofd:MediaFile>Res\\Image_0.dat</ofd:MediaFile></ofd:MultiMedia></ofd:MultiMedias></ofd:Res>";

}  // namespace

// An OFD is sent only when its every picture is whole, whatever its format and however the
// resources write its path, and no two members share a name. The one sent is then one invoice on
// every road: the service keeps it with its rendered picture, which the screens, exports and
// prints fetch and show.
TEST_F(ImageRoad, AnOfdIsSentOnlyWithEveryPictureWholeAndThenShowsItsPicture)
{
    imageHost(CaptureFamily::PurchasePage);
    const QByteArray bmp = Encoded(NoisyPicture(), "BMP");
    const QByteArray png = Encoded(NoisyPicture(), "PNG");
    const QByteArray jpeg = testsupport::ReadAll(testsupport::ProgressiveJpegFixtures().value(0));
    ASSERT_FALSE(jpeg.isEmpty());
    const auto ofd = [&](const QString& name, const QList<QPair<QString, QByteArray>>& pictures) {
        testsupport::HandMadeXlsx package;
        package.member(QStringLiteral("OFD.xml"), "<ofd:OFD xmlns:ofd=\"http://www.ofdspec.org/2016\"/>")
            .member(QStringLiteral("Doc_0/DocumentRes.xml"), kBackslashRes);
        for (const auto& [member, bytes] : pictures)
            package.member(member, bytes);
        const QString path = folder + u'/' + name;
        EXPECT_TRUE(package.write(path));
        return path;
    };
    const QString twice = ofd(QStringLiteral("twice.ofd"), {{"Doc_0/Res/Image_0.dat", bmp.left(bmp.size() / 2)}, {"Doc_0/Res/Image_X.dat", bmp}});
    {
        QFile file(twice);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        bytes.replace("Image_X.dat", "Image_0.dat");
        file.seek(0);
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    messages.queueAnswer(platform::AnswerOk);
    picker.queueOpen({ofd(QStringLiteral("good.ofd"), {{"Doc_0/Res/Image_0.dat", jpeg}, {"Doc_0/Res/stamp.bmp", bmp}, {"Doc_0/Res/seal.png", png}}),
                      ofd(QStringLiteral("cut-bmp.ofd"), {{"Doc_0/Res/Image_0.dat", jpeg}, {"Doc_0/Res/stamp.bmp", bmp.left(bmp.size() / 2)}}),
                      ofd(QStringLiteral("cut-declared.ofd"), {{"Doc_0/Res/Image_0.dat", jpeg.left(jpeg.size() / 2) + QByteArray("\xFF\xD9", 2)}}),
                      twice});
    controller->OnBnClickedImageFiles();
    ASSERT_TRUE(waitForWorkers());
    std::set<std::string> sent;
    for (const auto& [name, part] : uploadedFiles(kPurchaseUpload))
        sent.insert(name);
    EXPECT_EQ(sent, (std::set<std::string>{"good.ofd"}));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("cut-bmp.ofd（已损坏）,cut-declared.ofd（已损坏）,twice.ofd（已损坏）,发票上传失败！")});

    // What every screen, export and print fetches for it is a picture.
    const QString imgPath = server.context().model.read([](const standin::model::ModelData& data) {
        for (const auto* invoice : data.invoices.all())
            if (invoice->origFileName == "good.ofd")
                return QString::fromStdString(invoice->imgPath);
        return QString();
    });
    ASSERT_TRUE(imgPath.contains(QStringLiteral(".ofd,"))) << imgPath.toStdString();
    const ImageFetcher::Result fetched = ImageFetcher::Fetch(imgPath, ImageFetcher::NameRule::CutOfdPair);
    ASSERT_TRUE(fetched.ok);
    CRawImage shown;
    EXPECT_EQ(shown.Load(fetched.path), 0);
    EXPECT_FALSE(shown.IsEmpty());
    ImageFetcher::Discard(fetched);
}

// The files the capture keeps in its work folder now.
QStringList WorkFolderFiles()
{
    return QDir(theCommonTool.GetTempWorkPath()).entryList(QDir::Files);
}

// Picked paths that hold whoever opens them until someone writes there: a pipe named as a
// document, as a picture. Each is refused at once as no ordinary file, the rest of the pick is sent. The
// pipe held the worker in its opening for good, and 取消 with it.
TEST_F(ImageRoad, APipeNamedAsAFileIsRefusedAtOnceAndTheRestSent)
{
    imageHost(CaptureFamily::PurchasePage);
    const QStringList pipes = {folder + QStringLiteral("/x.pdf"), folder + QStringLiteral("/y.jpg")};
    for (const QString& pipe : pipes)
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    messages.queueAnswer(platform::AnswerOk);
    picker.queueOpen({pipes[0], pipes[1], picture(QStringLiteral("a.jpg"), "JPEG")});
    // Past the suite's bound the pipes are written to, which lets out a worker held in one.
    testsupport::ReleaseAfterPatience release([&] { return testsupport::PipesWrittenTo(pipes); });
    controller->OnBnClickedImageFiles();
    EXPECT_TRUE(waitForWorkers());
    EXPECT_FALSE(release.Finish()) << "the worker was held in a pipe's opening";
    EXPECT_EQ(uploadedFiles(kPurchaseUpload).size(), 1u);
    EXPECT_EQ(uploadedFiles(kPurchaseUpload).count("a.jpg"), 1u);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("x.pdf（不是普通文件）,y.jpg（不是普通文件）,发票上传失败！")});
}

// A picked file on a network share that stopped answering holds its opening in the kernel, where
// no stop reaches it. The progress box's 取消 is heard all the same, and a host closing meanwhile
// ends its workers alike: the road ends while the share still stalls, with nothing sent, told or
// left in the work folder. Once the share is cut off the worker given up on ends, reaching nothing
// of the host, and the next pick is read and sent. The GUI thread waited for that worker for good.
TEST_F(ImageRoad, AFileOnAStalledShareHoldsNeitherTheCancelNorTheClose)
{
    for (const auto& [family, close] : {std::pair{CaptureFamily::PurchasePage, false}, std::pair{CaptureFamily::PurchasePage, true},
                                        std::pair{CaptureFamily::BillInvoiceList, false}}) {
        SCOPED_TRACE(close ? "the host closes" : "取消");
        SCOPED_TRACE(int(family));
        imageHost(family);
        server.clearRequests();
        const QStringList before = WorkFolderFiles();
        testsupport::StalledShare share(folder + QStringLiteral("/share-%1-%2").arg(int(family)).arg(close));
        if (!share.mounted())
            GTEST_SKIP() << "no FUSE file system can be mounted here";
        picker.queueOpen({share.path(QStringLiteral("x.pdf"))});
        testsupport::ReleaseAfterPatience release([&] {
            share.abort();
            return true;
        });
        QElapsedTimer sinceStop;
        QTimer::singleShot(0, [&] {
            // The box names the file as its opening begins.
            EXPECT_TRUE(testsupport::WaitUntil([&] {
                for (QLabel* line : host->progress.findChildren<QLabel*>())
                    if (line->isVisible() && line->text() == QStringLiteral("正在检查 x.pdf"))
                        return true;
                return false;
            }));
            sinceStop.start();
            if (close) {
                controller->CancelAndJoinWorkers();
                host->progress.CloseProgress();
                return;
            }
            for (QPushButton* button : host->progress.findChildren<QPushButton*>())
                if (button->isVisible() && button->text().remove(u' ') == QStringLiteral("取消"))
                    QTest::mouseClick(button, Qt::LeftButton);
        });
        controller->OnBnClickedImageFiles();
        const qint64 heardMs = sinceStop.elapsed();
        ASSERT_FALSE(release.Finish()) << "the road waited until the share was cut off";
        std::printf("the road ended %lld ms after the stop\n", heardMs);
        QCoreApplication::processEvents();
        EXPECT_FALSE(host->progress.isVisible());
        EXPECT_EQ(controller->m_nRunningWorkers, 0);
        EXPECT_EQ(server.requestCount(), 0u);
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();

        share.abort();
        EXPECT_TRUE(testsupport::WaitUntil([] { return platform::BoundedThread::GivenUpStillRunning() == 0; }));
        QCoreApplication::processEvents();
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
        EXPECT_EQ(WorkFolderFiles(), before);
        picker.queueOpen({picture(QStringLiteral("after.jpg"), "JPEG")});
        controller->OnBnClickedImageFiles();
        EXPECT_TRUE(waitForWorkers());
        EXPECT_EQ(uploadedFiles(family == CaptureFamily::PurchasePage ? kPurchaseUpload : kBillUpload).count("after.jpg"), 1u);
    }
}

// No thread to prepare the picked files (memory or the user's threads run out): the user is told
// "内存不足", nothing is sent, and the next pick, once threads start again, is sent. The failed
// start threw out of the button's handler and ended the program.
TEST_F(ImageRoad, AWorkerThatCannotStartIsToldAndTheNextPickIsSent)
{
    imageHost(CaptureFamily::PurchasePage);
    messages.queueAnswer(platform::AnswerOk);
    picker.queueOpen({picture(QStringLiteral("a.jpg"), "JPEG")});
    {
        const testsupport::ThreadsCannotStart noThreads;
        ASSERT_TRUE(noThreads.set());
        EXPECT_NO_THROW(controller->OnBnClickedImageFiles());
    }
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("内存不足")});
    EXPECT_FALSE(host->progress.isVisible());
    EXPECT_EQ(controller->m_nRunningWorkers, 0);
    EXPECT_EQ(server.requestCount(), 0u);
    picker.queueOpen({picture(QStringLiteral("b.jpg"), "JPEG")});
    controller->OnBnClickedImageFiles();
    EXPECT_TRUE(waitForWorkers());
    EXPECT_EQ(uploadedFiles(kPurchaseUpload).count("b.jpg"), 1u);
}

// While a document's pages are checked (a page checked for many minutes), the progress dialog
// offers its cancel, and the cancel stops the check at once: its page helper is killed, not
// waited for, nothing of the pick is sent or named, and the copy of the picture prepared before
// it does not stay in the work folder. Each family's road alike.
TEST_F(ImageRoad, ACancelDuringADocumentsCheckStopsItAtOnceAndKeepsNoCopy)
{
    const testsupport::ScopedPageBounds bounds({testsupport::kPatientMs * 4, PdfPageChild::kAddressSpaceBytes});
    // A helper that checks the page for ever: one the drawing allowance cannot tell apart.
    const testsupport::ScopedHelperPath checkingForEver(testsupport::FakeHelper(QStringLiteral("spins")));
    for (const CaptureFamily family : {CaptureFamily::PurchasePage, CaptureFamily::BillInvoiceList}) {
        SCOPED_TRACE(int(family));
        imageHost(family);
        server.clearRequests();
        const QStringList before = WorkFolderFiles();
        const QString mesh = file(QStringLiteral("mesh.pdf"), testsupport::ReadAll(testsupport::OpenEndedPdfPages()[1]));
        picker.queueOpen({picture(QStringLiteral("a.jpg"), "JPEG"), mesh, file(QStringLiteral("c.pdf"), OnePagePdf())});
        std::optional<testsupport::HelperGoneWatch> watch;
        bool cancelOffered = false;
        qint64 heardMs = -1;
        QElapsedTimer sinceCancel;
        QTimer::singleShot(0, [&] {
            const int helper = testsupport::BusyPageHelper();
            ASSERT_NE(helper, 0);
            watch.emplace(helper);
            QPushButton* cancel = nullptr;
            for (QPushButton* button : host->progress.findChildren<QPushButton*>())
                if (button->text().remove(u' ') == QStringLiteral("取消"))
                    cancel = button;
            cancelOffered = cancel && cancel->isVisible() && cancel->isEnabled();
            sinceCancel.start();
            if (cancelOffered)
                QTest::mouseClick(cancel, Qt::LeftButton);
        });
        controller->OnBnClickedImageFiles();
        heardMs = sinceCancel.elapsed();
        ASSERT_TRUE(watch.has_value());
        EXPECT_TRUE(cancelOffered);
        EXPECT_TRUE(watch->GoneByItself()) << "the check's helper still drew " << testsupport::kPatientMs / 1000 << " s after the cancel";
        // Killed, not let finish: it drew next to nothing after the cancel.
        EXPECT_LT(watch->CpuAfterStart(), watch->CpuAtStart()) << "the helper drew on after the cancel";
        std::printf("the cancel was heard and the helper gone after %lld ms\n", heardMs);
        QCoreApplication::processEvents();
        EXPECT_FALSE(host->progress.isVisible());
        EXPECT_EQ(testsupport::RunningPageHelpers(), 0);
        EXPECT_TRUE(testsupport::PageHelpers(true).isEmpty()) << "every helper reaped";
        EXPECT_EQ(controller->m_nRunningWorkers, 0);
        EXPECT_TRUE(uploadedFiles(kPurchaseUpload).empty());
        EXPECT_TRUE(uploadedFiles(kBillUpload).empty());
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
        EXPECT_EQ(WorkFolderFiles(), before);
    }
}

// A host that closes while a document's pages are checked does not wait for the check: its page
// helper is killed at once (the close blocked for the whole drawing, 54 s for a six-page file),
// and the copies made before it do not stay in the work folder.
TEST_F(ImageRoad, AHostClosingDuringADocumentsCheckKillsItsHelperAndKeepsNoCopy)
{
    const testsupport::ScopedPageBounds bounds({testsupport::kPatientMs * 4, PdfPageChild::kAddressSpaceBytes});
    // A helper that checks the page for ever: one the drawing allowance cannot tell apart.
    const testsupport::ScopedHelperPath checkingForEver(testsupport::FakeHelper(QStringLiteral("spins")));
    imageHost(CaptureFamily::BillInvoiceList);
    const QStringList before = WorkFolderFiles();
    const QString mesh = file(QStringLiteral("mesh.pdf"), testsupport::ReadAll(testsupport::OpenEndedPdfPages()[1]));
    picker.queueOpen({picture(QStringLiteral("a.jpg"), "JPEG"), mesh});
    std::optional<testsupport::HelperGoneWatch> watch;
    QTimer::singleShot(0, [&] {
        const int helper = testsupport::BusyPageHelper();
        ASSERT_NE(helper, 0);
        watch.emplace(helper);
        controller->CancelAndJoinWorkers();
        host->progress.CloseProgress();
    });
    controller->OnBnClickedImageFiles();
    ASSERT_TRUE(watch.has_value());
    EXPECT_TRUE(watch->GoneByItself()) << "the close waited for the check's helper";
    // Killed, not let finish: it drew next to nothing after the close.
    EXPECT_LT(watch->CpuAfterStart(), watch->CpuAtStart()) << "the close waited for the helper to finish its page";
    QCoreApplication::processEvents();
    EXPECT_EQ(testsupport::RunningPageHelpers(), 0);
    EXPECT_EQ(controller->m_nRunningWorkers, 0);
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_EQ(WorkFolderFiles(), before);
}

// How much of a progress bar is drawn filled: the share of its middle row's pixels that differ
// from the same bar drawn empty.
double DrawnFill(QProgressBar& bar)
{
    const QImage shown = bar.grab().toImage();
    const int value = bar.value();
    bar.setValue(bar.minimum());
    const QImage blank = bar.grab().toImage();
    bar.setValue(value);
    if (shown.isNull() || shown.size() != blank.size())
        return 0;
    const int y = shown.height() / 2;
    int filled = 0;
    for (int x = 0; x < shown.width(); ++x)
        filled += shown.pixel(x, y) != blank.pixel(x, y);
    return double(filled) / shown.width();
}

// While a document of a single page is checked (a page checked for minutes), the progress box
// says which file it checks and its pages, in words that fit their line (a long name shortened
// in its middle, a name's own %-marks kept as they are), and its bar is drawn filled from the
// document's opening on: it showed an empty bar and no words until the verdict. Each family's
// road alike; the cancel ends it.
TEST_F(ImageRoad, WhileAOnePageDocumentIsCheckedTheBoxNamesItAndItsBarMoves)
{
    const testsupport::ScopedPageBounds bounds({testsupport::kPatientMs * 4, PdfPageChild::kAddressSpaceBytes});
    // A helper that checks the page for ever: one the drawing allowance cannot tell apart.
    const testsupport::ScopedHelperPath checkingForEver(testsupport::FakeHelper(QStringLiteral("spins")));
    struct Case {
        CaptureFamily family;
        QString name;
    };
    const QString ofPages = QStringLiteral("：已检查 0 页,共有 1 页");
    for (const Case& c : {Case{CaptureFamily::PurchasePage, QStringLiteral("一页的发票 %1 %2.pdf")},
                          Case{CaptureFamily::BillInvoiceList,
                               QStringLiteral("北京恒通二手车经纪有限公司车辆买卖合同及过户登记材料与增值税专用发票扫描件.pdf")}}) {
        SCOPED_TRACE(c.name.toStdString());
        imageHost(c.family);
        picker.queueOpen({file(c.name, testsupport::ReadAll(testsupport::OpenEndedPdfPages()[1]))});
        QString words;
        bool fits = false;
        double fill = 0;
        QTimer::singleShot(0, [&] {
            const int helper = testsupport::BusyPageHelper();
            ASSERT_NE(helper, 0);
            QLabel* detail = nullptr;
            testsupport::WaitUntil([&] {
                for (QLabel* line : host->progress.findChildren<QLabel*>())
                    if (line->isVisible() && line->text().endsWith(ofPages))
                        detail = line;
                return detail != nullptr;
            });
            QProgressBar* bar = host->progress.findChild<QProgressBar*>();
            ASSERT_TRUE(bar);
            if (detail) {
                words = detail->text();
                fits = detail->fontMetrics().horizontalAdvance(words) <= detail->contentsRect().width();
            }
            fill = DrawnFill(*bar);
            for (QPushButton* button : host->progress.findChildren<QPushButton*>())
                if (button->isVisible() && button->text().remove(u' ') == QStringLiteral("取消"))
                    QTest::mouseClick(button, Qt::LeftButton);
        });
        controller->OnBnClickedImageFiles();
        if (c.name.size() < 20)
            EXPECT_EQ(words, QStringLiteral("正在检查 ") + c.name + ofPages);
        else
            EXPECT_TRUE(words.startsWith(QStringLiteral("正在检查 北京")) && words.endsWith(ofPages)) << words.toStdString();
        EXPECT_TRUE(fits) << words.toStdString();
        // The opening is the first of the document's two steps.
        EXPECT_GT(fill, 0.3) << "the bar is drawn empty while the page is checked";
        EXPECT_LT(fill, 0.7);
        EXPECT_FALSE(host->progress.isVisible());
        EXPECT_EQ(testsupport::RunningPageHelpers(), 0);
    }
}

// A pick whose refusal is told (nothing of it to send, or the last upload ended with a file
// refused) takes its progress box away before the box that names the refusal: the bill's box,
// kept open at a full bar under "发票上传中···", stood behind the refusal until 确定 and took the
// next click on the page. Once the refusal is dismissed nothing modal is left. Both families.
TEST_F(ImageRoad, ARefusalIsToldWithNoProgressBehindItAndNothingModalAfter)
{
    struct Case {
        CaptureFamily family;
        bool oneSent;
    };
    for (const Case c : {Case{CaptureFamily::BillInvoiceList, false}, Case{CaptureFamily::BillInvoiceList, true},
                         Case{CaptureFamily::PurchasePage, false}, Case{CaptureFamily::PurchasePage, true}}) {
        SCOPED_TRACE(testing::Message() << int(c.family) << (c.oneSent ? " one sent" : " none sent"));
        imageHost(c.family);
        const QByteArray pdf = OnePagePdf();
        QStringList picked{file(QStringLiteral("cut.pdf"), pdf.left(pdf.size() / 2))};
        if (c.oneSent)
            picked << file(QStringLiteral("whole.pdf"), pdf);
        picker.queueOpen(picked);
        QStringList told;
        bool progressShownWithTheBox = true;
        bool modalAfter = true;
        const platform::MessagePresenter before = platform::SetMessagePresenter([&](const platform::MessageRequest& request) {
            told << request.text;
            progressShownWithTheBox = host->progress.isVisible();
            QTimer::singleShot(0, [&] { modalAfter = QApplication::activeModalWidget() != nullptr; });
            return int(platform::AnswerOk);
        });
        controller->OnBnClickedImageFiles();
        ASSERT_TRUE(waitForWorkers());
        QCoreApplication::processEvents();
        platform::SetMessagePresenter(before);
        EXPECT_EQ(told, QStringList{QStringLiteral("cut.pdf（无法打开）,发票上传失败！")});
        EXPECT_FALSE(progressShownWithTheBox) << "the progress box stood behind the refusal";
        EXPECT_FALSE(modalAfter) << "a box still held the page after the refusal was dismissed";
        EXPECT_EQ(uploadedFiles(c.family == CaptureFamily::BillInvoiceList ? kBillUpload : kPurchaseUpload).count("whole.pdf"),
                  c.oneSent ? 1u : 0u);
        server.clearRequests();
    }
}

constexpr char kMemoryHeldChild[] = "TALVORIUM_CAPTURE_MEMORY_HELD_CHILD";

// Run only as the child of the test below, started as the program starts (its pooled threads
// first), then held to little more memory than it has: a valid 6000 x 8000 photo is picked.
TEST_F(ImageRoad, MemoryHeldChild)
{
    if (qEnvironmentVariableIsEmpty(kMemoryHeldChild))
        GTEST_SKIP() << "runs as a child of APictureTheMemoryIsTooShortForIsNamedWithTheReason";
    platform::StartPooledThreads();
    imageHost(CaptureFamily::PurchasePage);
    const QString big = file(QStringLiteral("big6000.jpg"), QByteArray::fromStdString(testsupport::JpegBytes(6000, 8000)));
    messages.queueAnswer(platform::AnswerOk);
    picker.queueOpen({big, picture(QStringLiteral("small.jpg"), "JPEG")});
    {
        // Far less than the photo's pixels take (190 MB), enough for the rest of the road.
        testsupport::HeldAddressSpace held(rlim_t(120) << 20);
        ASSERT_TRUE(held.Held());
        controller->OnBnClickedImageFiles();
        EXPECT_TRUE(waitForWorkers());
    }
    for (const QString& text : messages.texts())
        std::printf("told: %s\n", text.toUtf8().constData());
    std::printf("sent %zu\n", uploadedFiles(kPurchaseUpload).size());
    std::fflush(stdout);
}

// Out of memory, the capture says so and goes on: a photo the memory is too short for is named
// with the reason ("内存不足"), the other picture of the pick is sent, and nothing hangs (the
// GUI thread waited for ever on a pooled thread that could not be created, or named the photo
// with no reason).
TEST(ImageRoadMemory, APictureTheMemoryIsTooShortForIsNamedWithTheReason)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kMemoryHeldChild), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ImageRoad.MemoryHeldChild")});
    ASSERT_TRUE(child.waitForStarted());
    const bool ended = child.waitForFinished(testsupport::kPatientMs);
    if (!ended)
        child.kill(), child.waitForFinished();
    const QByteArray said = child.readAllStandardOutput();
    EXPECT_TRUE(ended) << "hung";
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << child.readAllStandardError().right(400).constData();
    EXPECT_TRUE(said.contains(QStringLiteral("told: big6000.jpg（内存不足）,发票上传失败！").toUtf8())) << said.right(3000).constData();
    EXPECT_TRUE(said.contains("sent 1")) << said.right(3000).constData();
}

}  // namespace
