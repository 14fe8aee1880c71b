/*
 * Puts pictures fetched by server name on a viewer page, fitted to its window. Fetch stores the
 * angle and failure choice, and Show reads them once the fetcher reports back. Fetched results,
 * the empty-path case and ShowNothing all end in Draw.
 */
#include "imaging/PicturePane.h"

#include "imaging/CPageBillInputShowImage.h"
#include "imaging/CPageBillManageShowImage.h"

PicturePane::PicturePane(CPageBillInputShowImage& page)
    : PicturePane(page, [&page](const QString& path, int angle) { page.SetImage(path, angle, 0, 0, 1.0); })
{
}

PicturePane::PicturePane(CPageBillManageShowImage& page)
    : PicturePane(page, [&page](const QString& path, int angle) { page.SetImage(path, angle); })
{
}

// The loader holds the page by reference; as the page's child, this object is deleted no later
// than the page.
PicturePane::PicturePane(CImageViewerPage& page, Loader load)
    : QObject(&page)
    , m_page(page)
    , m_load(std::move(load))
    , m_fetcher(new ImageFetcher(this))
{
    connect(m_fetcher, &ImageFetcher::fetched, this, [this](quint64, const ImageFetcher::Result& result) {
        // Emitted before drawing, so that a directly connected slot can still resize the page
        // before FitToWindow runs.
        emit arriving();
        Show(result);
    });
}

void PicturePane::Fetch(const QString& serverPath, ImageFetcher::NameRule rule, int angle, Failed failed)
{
    m_angle = angle;
    m_failed = failed;
    if (serverPath.isEmpty()) {
        m_fetcher->Cancel();
        Show({});
        return;
    }
    // Set before the request, so a result delivered during that call would still leave it false.
    m_fetching = true;
    m_fetcher->Request(serverPath, rule);
}

void PicturePane::Cancel()
{
    m_fetcher->Cancel();
    m_fetching = false;
}

void PicturePane::ShowNothing(Failed failed)
{
    Cancel();
    Draw(failed == Failed::FailurePicture ? ImageFetcher::FailurePicture() : QString(), 0);
}

void PicturePane::Show(const ImageFetcher::Result& result)
{
    // Cleared before shown(), whose slots may call Fetch again.
    m_fetching = false;
    if (result.ok)
        Draw(result.path, m_angle);
    else
        Draw(m_failed == Failed::FailurePicture ? ImageFetcher::FailurePicture() : QString(), 0);
    // The page holds the picture now; the fetched file is not needed any more.
    ImageFetcher::Discard(result);
    emit shown(result.ok);
}

void PicturePane::Draw(const QString& path, int angle)
{
    m_load(path, angle);
    m_page.FitToWindow();
}

void PicturePane::ZoomIn() const
{
    m_page.ZoomIn();
}

void PicturePane::ZoomOut() const
{
    m_page.ZoomOut();
}

void PicturePane::ResetView() const
{
    m_page.ResetView();
}

void PicturePane::Turn(bool left) const
{
    left ? m_page.RotateLeft() : m_page.RotateRight();
}
