#include "imaging/PictureFeed.h"

#include "foundation/CCommonTool.h"
#include "imaging/CPageBillInputShowImage.h"
#include "imaging/CPageBillManageShowImage.h"
#include "imaging/CRawImage.h"
#include "support/DrawnFace.h"
#include "support/CostlyPdfPages.h"
#include "support/JpegBytes.h"
#include "support/ScopedResponders.h"
#include "support/Waits.h"
#include "webservice/WebServiceFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>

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

// What the page shows without its picture, for a failed fetch and for no server name at all (at
// once); ShowNothing draws the same without telling anyone.
TEST_F(PictureFeedTest, WithoutItsPictureThePageShowsWhatItWasToldTo)
{
    const QSize failurePicture = [] {
        CRawImage image;
        image.Load(ImageFetcher::FailurePicture());
        return QSize(image.GetWidth(), image.GetHeight());
    }();
    ASSERT_FALSE(failurePicture.isEmpty());
    struct Case {
        const char* serverPath;
        PictureFeed::Failed failed;
        QSize expected;
    };
    const Case cases[] = {
        {"/img/none.jpg", PictureFeed::Failed::FailurePicture, failurePicture},
        {"/img/none.jpg", PictureFeed::Failed::Empty, QSize(0, 0)},
        {"", PictureFeed::Failed::FailurePicture, failurePicture},
        {"", PictureFeed::Failed::Empty, QSize(0, 0)},
    };
    for (const Case& c : cases) {
        page.SetImage(QString(), 0, 0, 0, 1.0);
        QSignalSpy shown(&feed, &PictureFeed::shown);
        feed.Fetch(QString::fromUtf8(c.serverPath), ImageFetcher::NameRule::CutOfdPair, 90, c.failed);
        if (*c.serverPath) {
            ASSERT_TRUE(shown.wait(testsupport::kPatientMs)) << c.serverPath;
        }
        ASSERT_EQ(shown.size(), 1) << c.serverPath;
        EXPECT_FALSE(shown.first().at(0).toBool());
        EXPECT_EQ(ShownSize(page).expandedTo(QSize(0, 0)), c.expected) << c.serverPath << int(c.failed);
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
