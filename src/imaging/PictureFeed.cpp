#include "imaging/PictureFeed.h"

#include "imaging/CPageBillInputShowImage.h"
#include "imaging/CPageBillManageShowImage.h"

#include <QFileInfo>

namespace {

// Work shorter than this shows no sign: a sign flashing up for every quick picture would distract.
constexpr int kBusyAfterMs = 500;

}  // namespace

PictureFeed::PictureFeed(CPageBillInputShowImage& page)
    : PictureFeed(page, [&page](const QString& path, int angle, const QString& name) {
        return page.SetImage(path, angle, 0, 0, 1.0, name);
    })
{
}

PictureFeed::PictureFeed(CPageBillManageShowImage& page)
    : PictureFeed(page, [&page](const QString& path, int angle, const QString& name) {
        return page.SetImage(path, angle, name);
    })
{
}

PictureFeed::PictureFeed(CImageViewerPage& page, Loader load)
    : QObject(&page)
    , m_page(page)
    , m_load(std::move(load))
    , m_fetcher(new ImageFetcher(this))
{
    connect(m_fetcher, &ImageFetcher::fetched, this, [this](quint64, const ImageFetcher::Result& result) {
        emit arriving();
        Show(result);
    });
    m_busyDelay.setSingleShot(true);
    m_busyDelay.setInterval(kBusyAfterMs);
    connect(&m_busyDelay, &QTimer::timeout, this, [this] { m_page.ShowBusy(m_fetching); });
    connect(&m_page, &CImageViewerPage::againAsked, this, &PictureFeed::FetchAgain);
}

void PictureFeed::FetchAgain()
{
    Fetch(m_asked.serverPath, m_asked.rule, m_angle, m_failed, m_asked.drawWithoutPath, m_asked.knownName);
}

void PictureFeed::EndBusy()
{
    m_busyDelay.stop();
    m_page.ShowBusy(false);
}

void PictureFeed::Fetch(const QString& serverPath, ImageFetcher::NameRule rule, int angle, Failed failed,
                        ImageFetcher::Drawer drawWithoutPath, const QString& knownName)
{
    m_asked = {serverPath, rule, drawWithoutPath, knownName};
    m_failureWords.clear();
    m_angle = angle;
    m_failed = failed;
    // The service's own name of the file (a number, or the picture it made of an OFD file) means
    // nothing to the user, who knows the file by the name it was added under.
    const QString requested = ImageFetcher::RequestedName(serverPath, rule);
    m_shownName = knownName.isEmpty() ? QFileInfo(requested).fileName() : knownName;
    m_document = CImageViewerPage::IsDocumentName(requested);
    if (serverPath.isEmpty() && !drawWithoutPath) {
        m_fetcher->Cancel();
        Show({});
        return;
    }
    // A face drawn from the fields stands upright, whatever turn a scan of the invoice had.
    if (serverPath.isEmpty())
        m_angle = 0;
    // The picture before is not this invoice's: the page stands empty (under its busy sign, if the
    // new one is long on its way) rather than show it beside the new invoice's fields.
    m_page.ClearPicture();
    m_fetching = true;
    if (!m_busyDelay.isActive() && !m_page.IsShowingBusy())
        m_busyDelay.start();
    m_fetcher->Request(serverPath, rule, std::move(drawWithoutPath));
}

void PictureFeed::Cancel()
{
    m_fetcher->Cancel();
    m_fetching = false;
    EndBusy();
}

void PictureFeed::ShowNothing(Failed failed)
{
    Cancel();
    Draw(failed == Failed::FailurePicture ? ImageFetcher::FailurePicture() : QString(), 0);
}

void PictureFeed::Show(const ImageFetcher::Result& result)
{
    m_fetching = false;
    EndBusy();
    m_failureWords.clear();
    bool shownWhole = false;
    if (result.ok) {
        shownWhole = Draw(result.path, m_angle);
        // The page names the file by its name alone; a document under a name without its ending
        // is still called a file.
        if (!shownWhole && m_document)
            m_page.ShowUndecodable(m_shownName, true);
        if (!shownWhole)
            m_failureWords = CImageViewerPage::UndecodableText(m_shownName, m_document);
    } else if (m_page.ShowFetchFailure(result, m_shownName, m_document)) {
        m_failureWords = CImageViewerPage::FetchFailureText(result, m_shownName, m_document);
    } else {
        Draw(m_failed == Failed::FailurePicture ? ImageFetcher::FailurePicture() : QString(), 0);
    }
    // The page holds the picture now; the fetched file is not needed any more.
    ImageFetcher::Discard(result);
    emit shown(shownWhole);
}

bool PictureFeed::Draw(const QString& path, int angle)
{
    const bool loaded = m_load(path, angle, m_shownName);
    m_page.FitToWindow();
    return loaded;
}

void PictureFeed::ZoomIn() const
{
    m_page.ZoomIn();
}

void PictureFeed::ZoomOut() const
{
    m_page.ZoomOut();
}

void PictureFeed::ResetView() const
{
    m_page.ResetView();
}

void PictureFeed::Turn(bool left) const
{
    left ? m_page.RotateLeft() : m_page.RotateRight();
}
