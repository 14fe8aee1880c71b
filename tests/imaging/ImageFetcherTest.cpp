#include "imaging/ImageFetcher.h"

#include "foundation/CCommonTool.h"
#include "support/HaruPdfBytes.h"
#include "support/JpegBytes.h"
#include "support/OpenEndedPdfPages.h"
#include "webservice/WebServiceFixture.h"
#include "support/Waits.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <hpdf.h>

#include <chrono>
#include <future>
#include <thread>

using standin::ScriptedAnswer;

namespace {

// A two-page PDF whose first page is landscape A6 and whose second is portrait.
std::string TwoPagePdf()
{
    HPDF_Doc doc = HPDF_New(testsupport::IgnoreHpdfError, nullptr);
    HPDF_Page first = HPDF_AddPage(doc);
    HPDF_Page_SetWidth(first, 420);
    HPDF_Page_SetHeight(first, 298);
    HPDF_Page second = HPDF_AddPage(doc);
    HPDF_Page_SetWidth(second, 200);
    HPDF_Page_SetHeight(second, 400);
    return testsupport::SavedPdf(doc);
}

QStringList TempFiles()
{
    return QDir(theCommonTool.GetTempWorkPath()).entryList(QStringList{QStringLiteral("fetched-*")}, QDir::Files);
}

}  // namespace

class ImageFetching : public WebServiceFixture {
protected:
    void SetUp() override
    {
        WebServiceFixture::SetUp();
        for (const QString& name : TempFiles()) QFile::remove(theCommonTool.GetTempWorkPath() + name);
    }
};

TEST(ImageFetcherNames, OfdPairsAndPdfNames)
{
    using Rule = ImageFetcher::NameRule;
    struct Case {
        const char* server;
        Rule rule;
        const char* asked;
        bool pdf;
    };
    const Case cases[] = {
        {"/i/x.ofd,/i/y.jpg", Rule::CutOfdPair, "/i/y.jpg", false},
        {"/i/x.ofd,/i/y.ofd,/i/z.PDF", Rule::CutOfdPair, "/i/y.ofd,/i/z.PDF", true},  // the first marker
        {"/i/x.ofd,/i/y.jpg", Rule::Whole, "/i/x.ofd,/i/y.jpg", false},                // vouchers
        {"/i/scan.Pdf", Rule::CutOfdPair, "/i/scan.Pdf", true},
        {"/i/x.ofd,/i/y.pdf", Rule::CutOfdPair, "/i/y.pdf", true},
        {"/i/notapdf", Rule::CutOfdPair, "/i/notapdf", true},  // the ending alone decides
        {"", Rule::CutOfdPair, "", false},
    };
    for (const Case& c : cases) {
        const QString asked = ImageFetcher::RequestedName(QString::fromUtf8(c.server), c.rule);
        EXPECT_EQ(asked, QString::fromUtf8(c.asked)) << c.server;
        EXPECT_EQ(ImageFetcher::IsPdfName(asked), c.pdf) << c.server;
    }
    // Every fetch has its own file in the private temporary folder.
    const QString a = ImageFetcher::NewWorkFile(QStringLiteral("jpg"));
    EXPECT_NE(a, ImageFetcher::NewWorkFile(QStringLiteral("jpg")));
    EXPECT_TRUE(a.startsWith(theCommonTool.GetTempWorkPath()));
}

TEST_F(ImageFetching, PdfGivesItsFirstPageAndLeavesNoPdf)
{
    server.context().files.put("/img/bill.pdf", TwoPagePdf(), true);
    const ImageFetcher::Result result = ImageFetcher::Fetch(QStringLiteral("/img/bill.pdf"), ImageFetcher::NameRule::CutOfdPair);
    ASSERT_TRUE(result.ok);
    const QImage picture(result.path);
    ASSERT_FALSE(picture.isNull());
    EXPECT_GT(picture.width(), picture.height());  // the landscape first page at 300 dpi
    EXPECT_NEAR(picture.width(), 1750, 2);
    EXPECT_EQ(TempFiles(), QStringList{QFileInfo(result.path).fileName()});
    ImageFetcher::Discard(result);
    EXPECT_TRUE(TempFiles().isEmpty());
}

TEST_F(ImageFetching, OfdPairAsksForThePictureAndFailuresGiveTheFailurePicture)
{
    server.context().files.put("y.jpg", testsupport::JpegBytes(40, 30), true);
    const auto ofd = ImageFetcher::Fetch(QStringLiteral("x.ofd,y.jpg"), ImageFetcher::NameRule::CutOfdPair);
    EXPECT_TRUE(ofd.ok);
    EXPECT_EQ(server.lastRequest()->field("fileName")->value, "y.jpg");
    EXPECT_EQ(QImage(ofd.path).size(), QSize(40, 30));

    // A 404, a broken PDF and a stopped fetch: the failure picture, no stray files.
    server.context().files.put("/img/broken.pdf", "%PDF-1.4 nonsense", true);
    std::stop_source stopped;
    stopped.request_stop();
    const ImageFetcher::Result failures[] = {
        ImageFetcher::Fetch(QStringLiteral("/img/none.jpg"), ImageFetcher::NameRule::CutOfdPair),
        ImageFetcher::Fetch(QStringLiteral("/img/broken.pdf"), ImageFetcher::NameRule::Whole),
        ImageFetcher::Fetch(QStringLiteral("y.jpg"), ImageFetcher::NameRule::Whole, stopped.get_token()),
    };
    for (const auto& failed : failures) {
        EXPECT_FALSE(failed.ok);
        EXPECT_EQ(failed.path, theCommonTool.GetExePath() + QStringLiteral("DownLoadFailed.jpg"));
        EXPECT_FALSE(QImage(failed.path).isNull());  // the program ships it
    }
    EXPECT_EQ(TempFiles(), QStringList{QFileInfo(ofd.path).fileName()});
}

TEST_F(ImageFetching, OnlyTheNewestRequestArrivesAndTheOlderWorkerEndsAtOnce)
{
    server.context().files.put("/img/new.jpg", testsupport::JpegBytes(20, 10), true);
    server.queueAnswer("/download/downloadImg", ScriptedAnswer::Raw(testsupport::JpegBytes(80, 80)).after(std::chrono::minutes(10)));

    ImageFetcher fetcher;
    QSignalSpy arrived(&fetcher, &ImageFetcher::fetched);
    const quint64 first = fetcher.Request(QStringLiteral("/img/slow.jpg"), ImageFetcher::NameRule::CutOfdPair);
    ASSERT_TRUE(server.waitForRequests(1, std::chrono::milliseconds(testsupport::kPatientMs)));
    QElapsedTimer clock;
    clock.start();
    const quint64 second = fetcher.Request(QStringLiteral("/img/new.jpg"), ImageFetcher::NameRule::CutOfdPair);
    EXPECT_NE(first, second);

    ASSERT_TRUE(arrived.wait(testsupport::kPatientMs));
    while (fetcher.RunningWorkers() > 0 && clock.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(fetcher.RunningWorkers(), 0);
    EXPECT_LT(clock.elapsed(), 60000);  // far below the slow answer's minutes
    QCoreApplication::processEvents();

    ASSERT_EQ(arrived.size(), 1);
    EXPECT_EQ(arrived.at(0).at(0).toULongLong(), second);
    const auto result = arrived.at(0).at(1).value<ImageFetcher::Result>();
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(QImage(result.path).size(), QSize(20, 10));
}

// A fetcher that goes while its picture is on its way to it (a dialog closed just as a picture
// arrived, which a busy machine makes common) leaves no fetched file in the work folder.
TEST_F(ImageFetching, AFetcherGoneBeforeItsPictureArrivedLeavesNoFile)
{
    server.context().files.put("/img/late.jpg", testsupport::JpegBytes(20, 10), true);
    {
        ImageFetcher fetcher;
        fetcher.Request(QStringLiteral("/img/late.jpg"), ImageFetcher::NameRule::CutOfdPair);
        // The worker fetches and posts the picture; this thread runs no events meanwhile, so the
        // picture is not delivered before the fetcher goes.
        QElapsedTimer clock;
        clock.start();
        while (fetcher.RunningWorkers() > 0 && clock.elapsed() < testsupport::kPatientMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(fetcher.RunningWorkers(), 0);
        ASSERT_FALSE(TempFiles().isEmpty()) << "the picture was fetched into the work folder";
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(TempFiles().isEmpty()) << TempFiles().join(QLatin1Char(' ')).toStdString();
}

// The blocking fetch (a print's) starts a PDF's page helper while the document downloads, so the
// helper's start does not follow the transfer; a download stopped or failed takes that helper
// with it, killed and reaped, and the stop is heard at once.
TEST_F(ImageFetching, APdfsHelperStartsDuringItsDownloadAndGoesWithAStoppedOrFailedOne)
{
    server.queueAnswer("/download/downloadImg", ScriptedAnswer::Trickle(std::chrono::milliseconds(200)));
    std::stop_source stop;
    auto stopped = std::async(std::launch::async, [&stop] {
        return ImageFetcher::Fetch(QStringLiteral("/img/slow.pdf"), ImageFetcher::NameRule::CutOfdPair, stop.get_token());
    });
    ASSERT_TRUE(server.waitForRequests(1, std::chrono::milliseconds(testsupport::kPatientMs)));
    ASSERT_TRUE(testsupport::WaitUntil([] { return testsupport::RunningPageHelpers() == 1; }))
        << "no page helper while the document downloads";
    EXPECT_EQ(stopped.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout) << "the download is still under way";
    stop.request_stop();
    ASSERT_EQ(stopped.wait_for(std::chrono::milliseconds(testsupport::kPatientMs)), std::future_status::ready);
    EXPECT_FALSE(stopped.get().ok);
    EXPECT_EQ(testsupport::RunningPageHelpers(), 0);
    EXPECT_TRUE(testsupport::PageHelpers(true).isEmpty()) << "the stopped download's helper was not reaped";

    server.queueAnswer("/download/downloadImg", ScriptedAnswer::Dropped(ScriptedAnswer::Drop::MidAnswer));
    const ImageFetcher::Result failed = ImageFetcher::Fetch(QStringLiteral("/img/cut.pdf"), ImageFetcher::NameRule::CutOfdPair);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(testsupport::RunningPageHelpers(), 0);
    EXPECT_TRUE(testsupport::PageHelpers(true).isEmpty()) << "the failed download's helper was not reaped";
    EXPECT_TRUE(TempFiles().isEmpty());
}

// A print-out's PDFs are drawn by its one page helper, started during the first download and
// kept for the next PDF, a broken one between them included; the helper goes with the print-out.
TEST_F(ImageFetching, APrintOutsPdfsAreDrawnByItsOnePageHelper)
{
    server.context().files.put("/img/bill.pdf", TwoPagePdf(), true);
    server.context().files.put("/img/broken.pdf", "%PDF-1.4 nonsense", true);
    QList<int> helpers;
    {
        PdfPageChild pages;
        for (const char* path : {"/img/bill.pdf", "/img/broken.pdf", "/img/bill.pdf"}) {
            const ImageFetcher::Result result = ImageFetcher::Fetch(QLatin1String(path), ImageFetcher::NameRule::CutOfdPair, pages);
            EXPECT_EQ(result.ok, QLatin1String(path) == QLatin1String("/img/bill.pdf")) << path;
            ImageFetcher::Discard(result);
            if (helpers.isEmpty())
                helpers = testsupport::PageHelpers();
            EXPECT_EQ(testsupport::PageHelpers(), helpers) << "after " << path;
        }
        EXPECT_EQ(helpers.size(), 1);
    }
    EXPECT_EQ(testsupport::RunningPageHelpers(), 0);
    EXPECT_TRUE(testsupport::PageHelpers(true).isEmpty()) << "the print-out's helper was not reaped";
    EXPECT_TRUE(TempFiles().isEmpty());
}
