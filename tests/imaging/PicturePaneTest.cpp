/*
 * Drives a pane that fetches a picture from the server onto a viewer page, against a test server
 * holding one 40x30 JPEG. A spy is attached to shown() before Fetch is called, and the signal's
 * bool tells whether the picture came. The page is then judged by the size of the image it holds,
 * not by its pixels.
 */
#include "imaging/PicturePane.h"

#include "foundation/CCommonTool.h"
#include "imaging/CPageBillInputShowImage.h"
#include "imaging/CPageBillManageShowImage.h"
#include "imaging/CRawImage.h"
#include "support/JpegBytes.h"
#include "webservice/WebServiceFixture.h"
#include "support/Waits.h"

#include <QDir>
#include <QSignalSpy>

namespace {

QSize ShownSize(const CImageViewerPage& page)
{
    const CRawImage* image = page.GetImage();
    // A page without an image gives the invalid size (-1, -1), which does not equal the 0x0 of an
    // image without pixels.
    return image ? QSize(image->GetWidth(), image->GetHeight()) : QSize();
}

bool FetchedFilesLeft()
{
    return !QDir(theCommonTool.GetTempWorkPath()).entryList(QStringList{QStringLiteral("fetched-*")}, QDir::Files).isEmpty();
}

}  // namespace

class PicturePaneTest : public WebServiceFixture {
protected:
    void SetUp() override
    {
        WebServiceFixture::SetUp();
        server.context().files.put("/img/wide.jpg", testsupport::JpegBytes(40, 30), true);
        page.resize(200, 200);
    }

    CPageBillInputShowImage page;
    // Must stay declared after page: members are initialised in declaration order, and this
    // initialiser uses page.
    PicturePane& pane = *new PicturePane(page);
};

// A turn stored while the picture was on its way still applies once it arrives, on either kind of
// page, and the fetched file is gone once the page holds the picture.
TEST_F(PicturePaneTest, ThePictureArrivesTurnedByTheAngleItHasByThen)
{
    CPageBillManageShowImage managePage;
    managePage.resize(200, 200);
    PicturePane& managePane = *new PicturePane(managePage);
    for (PicturePane* shownPane : {&pane, &managePane}) {
        QSignalSpy shown(shownPane, &PicturePane::shown);
        shownPane->Fetch(QStringLiteral("/img/wide.jpg"), ImageFetcher::NameRule::CutOfdPair, 0, PicturePane::Failed::Empty);
        EXPECT_TRUE(shownPane->IsFetching());
        // Replaces the 0 given to Fetch before wait() runs the event loop. The 40x30 file must
        // therefore end up 30x40.
        shownPane->SetPendingAngle(90);
        ASSERT_TRUE(shown.wait(testsupport::kPatientMs));
        EXPECT_EQ(shown.takeFirst().at(0).toBool(), true);
        EXPECT_FALSE(shownPane->IsFetching());
        EXPECT_EQ(ShownSize(shownPane->Page()), QSize(30, 40));
        EXPECT_FALSE(FetchedFilesLeft());
    }
}

// What the page shows without its picture, for a failed fetch and for no server name at all (at
// once); ShowNothing draws the same without telling anyone.
TEST_F(PicturePaneTest, WithoutItsPictureThePageShowsWhatItWasToldTo)
{
    const QSize failurePicture = [] {
        CRawImage image;
        image.Load(ImageFetcher::FailurePicture());
        return QSize(image.GetWidth(), image.GetHeight());
    }();
    // With an empty failure picture the two Failed choices would expect the same size and the
    // cases would prove nothing.
    ASSERT_FALSE(failurePicture.isEmpty());
    struct Case {
        const char* serverPath;
        PicturePane::Failed failed;
        QSize expected;
    };
    const Case cases[] = {
        {"/img/none.jpg", PicturePane::Failed::FailurePicture, failurePicture},
        {"/img/none.jpg", PicturePane::Failed::Empty, QSize(0, 0)},
        {"", PicturePane::Failed::FailurePicture, failurePicture},
        {"", PicturePane::Failed::Empty, QSize(0, 0)},
    };
    for (const Case& c : cases) {
        // Clears what the case before left, so the size checked below comes from this Fetch.
        page.SetImage(QString(), 0, 0, 0, 1.0);
        QSignalSpy shown(&pane, &PicturePane::shown);
        pane.Fetch(QString::fromUtf8(c.serverPath), ImageFetcher::NameRule::CutOfdPair, 90, c.failed);
        // For an empty path shown() has already been emitted inside Fetch; waiting here would wait
        // for a second signal and time out.
        if (*c.serverPath) {
            ASSERT_TRUE(shown.wait(testsupport::kPatientMs)) << c.serverPath;
        }
        ASSERT_EQ(shown.size(), 1) << c.serverPath;
        EXPECT_FALSE(shown.first().at(0).toBool());
        // expandedTo lifts (-1, -1) to 0x0, so a page without an image also counts as empty.
        EXPECT_EQ(ShownSize(page).expandedTo(QSize(0, 0)), c.expected) << c.serverPath << int(c.failed);
    }

    // A fresh spy, so that signals from the cases above are not counted against ShowNothing.
    QSignalSpy shown(&pane, &PicturePane::shown);
    pane.ShowNothing(PicturePane::Failed::FailurePicture);
    EXPECT_EQ(ShownSize(page), failurePicture);
    EXPECT_TRUE(shown.isEmpty());
}
