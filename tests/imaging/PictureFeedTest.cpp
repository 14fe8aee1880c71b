#include "imaging/PictureFeed.h"

#include "foundation/CCommonTool.h"
#include "imaging/CPageBillInputShowImage.h"
#include "imaging/CPageBillManageShowImage.h"
#include "imaging/CRawImage.h"
#include "support/DrawnFace.h"
#include "support/CostlyPdfPages.h"
#include "support/JpegBytes.h"
#include "support/ScopedResponders.h"
#include "support/ClosedPort.h"
#include "support/Waits.h"
#include "webservice/TransferLimits.h"
#include "webservice/WebServiceFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace {

QSize ShownSize(const CImageViewerPage& page)
{
    const CRawImage* image = page.GetImage();
    return image ? QSize(image->GetWidth(), image->GetHeight()) : QSize();
}

bool FetchedFilesLeft()
{
    return !QDir(theCommonTool.GetTempWorkPath()).entryList(QStringList{QStringLiteral("fetched-*")}, QDir::Files).isEmpty();
}

}  // namespace

class PictureFeedTest : public WebServiceFixture {
protected:
    void SetUp() override
    {
        WebServiceFixture::SetUp();
        // Fetched files of earlier tests in this process are none of these tests' business.
        for (const QString& name : QDir(theCommonTool.GetTempWorkPath()).entryList(QStringList{QStringLiteral("fetched-*")}, QDir::Files))
            QFile::remove(theCommonTool.GetTempWorkPath() + name);
        server.context().files.put("/img/wide.jpg", testsupport::JpegBytes(40, 30), true);
        page.resize(200, 200);
    }

    CPageBillInputShowImage page;
    PictureFeed& feed = *new PictureFeed(page);
};

// A turn stored while the picture was on its way still applies once it arrives, on either kind of
// page, and the fetched file is gone once the page holds the picture.
TEST_F(PictureFeedTest, ThePictureArrivesTurnedByTheAngleItHasByThen)
{
    CPageBillManageShowImage managePage;
    managePage.resize(200, 200);
    PictureFeed& manageFeed = *new PictureFeed(managePage);
    for (PictureFeed* shownFeed : {&feed, &manageFeed}) {
        QSignalSpy shown(shownFeed, &PictureFeed::shown);
        shownFeed->Fetch(QStringLiteral("/img/wide.jpg"), ImageFetcher::NameRule::CutOfdPair, 0, PictureFeed::Failed::Empty);
        EXPECT_TRUE(shownFeed->IsFetching());
        shownFeed->SetPendingAngle(90);
        ASSERT_TRUE(shown.wait(testsupport::kPatientMs));
        EXPECT_EQ(shown.takeFirst().at(0).toBool(), true);
        EXPECT_FALSE(shownFeed->IsFetching());
        EXPECT_EQ(ShownSize(shownFeed->Page()), QSize(30, 40));
        EXPECT_FALSE(FetchedFilesLeft());
    }
}

// What the page shows without its picture, for a face that could not be drawn and for no server
// name at all (at once); ShowNothing draws the same without telling anyone. A picture the service
// did not give says why instead (below).
TEST_F(PictureFeedTest, WithoutItsPictureThePageShowsWhatItWasToldTo)
{
    const QSize failurePicture = [] {
        CRawImage image;
        image.Load(ImageFetcher::FailurePicture());
        return QSize(image.GetWidth(), image.GetHeight());
    }();
    ASSERT_FALSE(failurePicture.isEmpty());
    struct Case {
        bool drawer;  // a drawer that draws nothing, else no server name and no drawer
        PictureFeed::Failed failed;
        QSize expected;
    };
    const Case cases[] = {
        {true, PictureFeed::Failed::FailurePicture, failurePicture},
        {true, PictureFeed::Failed::Empty, QSize(0, 0)},
        {false, PictureFeed::Failed::FailurePicture, failurePicture},
        {false, PictureFeed::Failed::Empty, QSize(0, 0)},
    };
    for (const Case& c : cases) {
        page.SetImage(QString(), 0, 0, 0, 1.0);
        QSignalSpy shown(&feed, &PictureFeed::shown);
        feed.Fetch(QString(), ImageFetcher::NameRule::CutOfdPair, 90, c.failed,
                   c.drawer ? ImageFetcher::Drawer([](const QString&) { return QString(); }) : ImageFetcher::Drawer());
        if (c.drawer) {
            ASSERT_TRUE(shown.wait(testsupport::kPatientMs));
        }
        ASSERT_EQ(shown.size(), 1) << c.drawer;
        EXPECT_FALSE(shown.first().at(0).toBool());
        EXPECT_EQ(ShownSize(page).expandedTo(QSize(0, 0)), c.expected) << c.drawer << int(c.failed);
        EXPECT_FALSE(page.AsksAgainOnClick());
    }

    QSignalSpy shown(&feed, &PictureFeed::shown);
    feed.ShowNothing(PictureFeed::Failed::FailurePicture);
    EXPECT_EQ(ShownSize(page), failurePicture);
    EXPECT_TRUE(shown.isEmpty());
}

// A fetched file that cannot be decoded, whether the picture itself, a file named like an OFD
// served where a picture was asked for, or a PDF without a readable page, says so in place of the
// picture, naming the server's file, also where a failed fetch would leave the page empty: no
// message box the user did not ask for, and not the download-failed picture, as the file arrived.
// shown() reports the failure.
TEST_F(PictureFeedTest, AFetchedFileThatCannotBeDecodedSaysSoInPlaceAndIsNamed)
{
    testsupport::ScopedMessageResponder messages;
    const std::string scan = testsupport::JpegBytes(400, 300);
    server.context().files.put("/img/cut.jpg", scan.substr(0, scan.size() / 2), true);
    server.context().files.put("/annex/7.ofd", "OFD demo attachment 7", true);
    server.context().files.put("/annex/8.pdf", "%PDF-1.4 cut here", true);

    for (const char* serverPath : {"/img/cut.jpg", "/annex/7.ofd", "/annex/8.pdf"}) {
        SCOPED_TRACE(serverPath);
        page.SetImage(QString(), 0, 0, 0, 1.0);
        QSignalSpy shown(&feed, &PictureFeed::shown);
        feed.Fetch(QString::fromUtf8(serverPath), ImageFetcher::NameRule::Whole, 90, PictureFeed::Failed::Empty);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return shown.size() == 1; }));
        QCoreApplication::processEvents();
        EXPECT_FALSE(shown.first().at(0).toBool());
        const QString name = QFileInfo(QString::fromUtf8(serverPath)).fileName();
        EXPECT_EQ(testsupport::HeldPicture(page),
                  CImageViewerPage::CannotShowPicture(CImageViewerPage::UndecodableText(name)).convertToFormat(QImage::Format_BGR888));
        EXPECT_EQ(testsupport::FailureCrossPixels(page.grab().toImage()), 0);
        EXPECT_EQ(messages.count(), 0) << messages.texts().join(' ').toStdString();
        EXPECT_FALSE(FetchedFilesLeft());
    }
}

namespace {

// Pixels a person reads as dark, in the middle of what the page shows.
int DarkPixelsInTheMiddle(QWidget& shown)
{
    const QImage picture = shown.grab().toImage();
    const QRect middle(picture.width() / 4, picture.height() / 4, picture.width() / 2, picture.height() / 2);
    int dark = 0;
    for (int y = middle.top(); y <= middle.bottom(); ++y)
        for (int x = middle.left(); x <= middle.right(); ++x)
            dark += qGray(picture.pixel(x, y)) < 128;
    return dark;
}

}  // namespace

// A picture still on its way after about half a second shows a busy sign in the middle of the
// page instead of a blank page; leaving it (another row chosen) takes the sign away at once and
// the next picture arrives as usual.
TEST_F(PictureFeedTest, APictureLongOnItsWayShowsABusySignUntilItIsLeft)
{
    // A download that stays on its way (an endless one ends quickly at the size bound).
    server.queueAnswer("/download/downloadImg", standin::ScriptedAnswer::Trickle(std::chrono::milliseconds(200)));
    page.SetImage(QString(), 0, 0, 0, 1.0);
    ASSERT_EQ(DarkPixelsInTheMiddle(page), 0);
    feed.Fetch(QStringLiteral("/annex/slow.pdf"), ImageFetcher::NameRule::Whole, 0, PictureFeed::Failed::Empty);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return DarkPixelsInTheMiddle(page) > 20; })) << "no busy sign";
    EXPECT_TRUE(feed.IsFetching());

    feed.Cancel();
    EXPECT_EQ(DarkPixelsInTheMiddle(page), 0);
    QSignalSpy shown(&feed, &PictureFeed::shown);
    feed.Fetch(QStringLiteral("/img/wide.jpg"), ImageFetcher::NameRule::CutOfdPair, 0, PictureFeed::Failed::Empty);
    ASSERT_TRUE(shown.wait(testsupport::kPatientMs));
    EXPECT_TRUE(shown.first().at(0).toBool());
    EXPECT_FALSE(page.IsShowingBusy());
}

// A PDF whose page asks for more drawing than any page may (a few hundred bytes of tiny tiles
// that would draw for hours) is answered within the bound: the page says in place that the file
// is too complex to show, without a message box.
TEST_F(PictureFeedTest, APdfPageTooComplexToShowIsNamedSo)
{
    testsupport::ScopedMessageResponder messages;
    server.context().files.put("/annex/tiles.pdf", testsupport::TinyTilesPdf("0.01").toStdString(), true);
    QSignalSpy shown(&feed, &PictureFeed::shown);
    feed.Fetch(QStringLiteral("/annex/tiles.pdf"), ImageFetcher::NameRule::Whole, 0, PictureFeed::Failed::Empty);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return shown.size() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown.first().at(0).toBool());
    EXPECT_EQ(testsupport::HeldPicture(page),
              CImageViewerPage::CannotShowPicture(CImageViewerPage::TooComplexText(QStringLiteral("tiles.pdf")))
                  .convertToFormat(QImage::Format_BGR888));
    EXPECT_EQ(messages.count(), 0);
}

// The next invoice's picture on its way leaves the page empty under its busy sign: the sign sat
// over the picture of the invoice before, beside the new invoice's fields.
TEST_F(PictureFeedTest, ThePictureBeforeGoesAsTheNextOneIsFetched)
{
    CPageBillManageShowImage managePage;
    managePage.resize(200, 200);
    PictureFeed& manageFeed = *new PictureFeed(managePage);
    for (PictureFeed* shownFeed : {&feed, &manageFeed}) {
        CImageViewerPage& shownPage = shownFeed->Page();
        QSignalSpy shown(shownFeed, &PictureFeed::shown);
        shownFeed->Fetch(QStringLiteral("/img/wide.jpg"), ImageFetcher::NameRule::CutOfdPair, 0, PictureFeed::Failed::Empty);
        ASSERT_TRUE(shown.wait(testsupport::kPatientMs));
        ASSERT_EQ(ShownSize(shownPage), QSize(40, 30));
        // A download that stays on its way (an endless one ends quickly at the size bound).
        server.queueAnswer("/download/downloadImg", standin::ScriptedAnswer::Trickle(std::chrono::milliseconds(200)));
        shownFeed->Fetch(QStringLiteral("/annex/slow.pdf"), ImageFetcher::NameRule::Whole, 0, PictureFeed::Failed::Empty);
        EXPECT_TRUE(ShownSize(shownPage).isEmpty()) << "the picture before still shown";
        ASSERT_TRUE(testsupport::WaitUntil([&] { return shownPage.IsShowingBusy(); })) << "no busy sign";
        // What shows round the sign is the empty page's white, nothing of the picture before.
        const QImage picture = shownPage.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect corner(picture.width() / 8, picture.height() / 8, picture.width() / 6, picture.height() / 6);
        int notWhite = 0;
        for (int y = corner.top(); y <= corner.bottom(); ++y)
            for (int x = corner.left(); x <= corner.right(); ++x)
                notWhite += qGray(picture.pixel(x, y)) < 240;
        EXPECT_EQ(notWhite, 0);
        shownFeed->Cancel();
    }
}

// A picture the service did not give says in place why: no answer in time, no connection, or the
// service answered without it; not a blank page or the bare download-failed picture, whichever
// failure the caller chose. A click on the words asks again; a fetch that was not answered is
// asked again by itself, and the picture comes once the service answers. Named as the user knows
// the file.
TEST_F(PictureFeedTest, APictureThatDidNotComeSaysWhyInPlaceAndComesWhenAskedAgain)
{
    using namespace std::chrono_literals;
    testsupport::ScopedMessageResponder messages;
    const webservice::TransferLimits limits = webservice::CurrentTransferLimits();
    webservice::TransferLimits shortWait = limits;
    shortWait.slowDownloadTime = 1s;
    const int closedPort = testsupport::FreePortNobodyListensOn();
    ASSERT_GT(closedPort, 0);
    for (ImageFetcher* fetcher : feed.findChildren<ImageFetcher*>()) fetcher->SetRetryPauses(200, 200);
    page.SetEnlargesOnClick(true);
    page.show();

    enum class Way { Hung, Stopped, Refused };
    const struct {
        const char* name;
        Way way;
        bool asksAgainByItself;
    } cases[] = {{"hung", Way::Hung, true}, {"stopped", Way::Stopped, true}, {"refused", Way::Refused, false}};
    for (const auto& c : cases) {
        for (const PictureFeed::Failed failed : {PictureFeed::Failed::Empty, PictureFeed::Failed::FailurePicture}) {
            SCOPED_TRACE(std::string(c.name) + (failed == PictureFeed::Failed::Empty ? ", empty" : ", failure picture"));
            server.context().files.put("/img/late.jpg", testsupport::JpegBytes(40, 30), true);
            ImageFetcher::Result expected;
            if (c.way == Way::Hung) {
                webservice::SetTransferLimits(shortWait);
                server.setAnswer("/download/downloadImg", standin::ScriptedAnswer::PassThrough().after(5s));
                expected.unanswered = expected.noAnswerInTime = true;
            } else if (c.way == Way::Stopped) {
                qputenv("TALVORIUM_SERVICE_URL", QStringLiteral("http://127.0.0.1:%1/").arg(closedPort).toUtf8());
                expected.unanswered = true;
            } else {
                server.context().files.remove("/img/late.jpg");
                expected.refused = true;
            }
            const QString words = CImageViewerPage::NotFetchedText(expected, QStringLiteral("发票.jpg"));
            ASSERT_FALSE(words.isEmpty());
            QSignalSpy shown(&feed, &PictureFeed::shown);
            feed.Fetch(QStringLiteral("/img/late.jpg"), ImageFetcher::NameRule::CutOfdPair, 0, failed, {}, QStringLiteral("发票.jpg"));
            ASSERT_TRUE(testsupport::WaitUntil([&] { return shown.size() >= 1; }));
            QCoreApplication::processEvents();
            EXPECT_FALSE(shown.first().at(0).toBool());
            EXPECT_EQ(testsupport::HeldPicture(page), CImageViewerPage::CannotShowPicture(words).convertToFormat(QImage::Format_BGR888));
            EXPECT_EQ(feed.FailureWords(), words);
            EXPECT_TRUE(page.AsksAgainOnClick());
            EXPECT_EQ(page.toolTip(), QStringLiteral("单击重新读取"));
            EXPECT_EQ(messages.count(), 0);

            // The service answers again.
            webservice::SetTransferLimits(limits);
            qputenv("TALVORIUM_SERVICE_URL", QByteArray::fromStdString(server.baseUrl()));
            server.clearAnswers("/download/downloadImg");
            server.context().files.put("/img/late.jpg", testsupport::JpegBytes(40, 30), true);
            if (!c.asksAgainByItself) {
                // Refused: nothing more comes until the user asks. What is looked at is that no
                // request follows by itself, so a span of time is the subject here.
                QTest::qWait(600);
                EXPECT_TRUE(page.AsksAgainOnClick());
                QTest::mouseClick(&page, Qt::LeftButton, Qt::NoModifier, page.rect().center());
                const QWidgetList windows = QApplication::topLevelWidgets();
                EXPECT_TRUE(std::none_of(windows.begin(), windows.end(),
                                         [](QWidget* w) { return w->isVisible() && w->inherits("EnlargedPictureWindow"); }))
                    << "the click enlarged the words instead of asking again";
            }
            ASSERT_TRUE(testsupport::WaitUntil([&] { return ShownSize(page) == QSize(40, 30); }));
            EXPECT_TRUE(shown.last().at(0).toBool());
            EXPECT_FALSE(page.AsksAgainOnClick());
            EXPECT_TRUE(feed.FailureWords().isEmpty());
            EXPECT_EQ(page.toolTip(), CImageViewerPage::EnlargesOnClickTip());
            feed.Cancel();
        }
    }
}
