/*
 * Places a picture and keeps the offset it comes to rest at as m_origin. View states leave with
 * that origin subtracted and come in with it added, so they count from the picture's resting
 * place.
 */
#include "imaging/CPageBillInputShowImage.h"

#include <QFileInfo>
#include <QKeyEvent>

namespace {
constexpr int kOuterRingShade = 90;
constexpr int kThinBorder = 1;
}

CPageBillInputShowImage::CPageBillInputShowImage(QWidget* parent)
    : CImageViewerPage(parent, kOuterRingShade, kThinBorder)
{
    setFocusPolicy(Qt::StrongFocus);
}

bool CPageBillInputShowImage::SetImage(const QString& path, int angle, int x, int y, double zoom, const QString& shownName)
{
    const bool loaded = LoadImageOrShowFailure(path, shownName);
    SetZoom(zoom);
    SetOffset({x, y});
    FitToWindow();
    TurnByAngle(loaded ? angle : 0);
    // Read last, since fitting and turning can move the picture; an origin taken earlier would
    // make that shift look like a drag.
    m_origin = GetOffset();
    return loaded;
}

bool CPageBillInputShowImage::ShowFetched(const ImageFetcher::Result& result, const QString& serverPath, int angle,
                                          const QString& shownName)
{
    const QString requested = ImageFetcher::RequestedName(serverPath, ImageFetcher::NameRule::CutOfdPair);
    const QString name = shownName.isEmpty() ? QFileInfo(requested).fileName() : shownName;
    // True from ShowFetchFailure means the page already tells the reason. Otherwise the result's
    // own picture is loaded unturned, and the final result.ok keeps the answer false even when it
    // loads.
    if (!result.ok && ShowFetchFailure(result, name, IsDocumentName(requested)))
        return false;
    return SetImage(result.path, result.ok ? angle : 0, 0, 0, 1.0, name) && result.ok;
}

void CPageBillInputShowImage::FitToPage()
{
    if (!HasPicture())
        return;
    FitToWindow();
    m_origin = GetOffset();
}

void CPageBillInputShowImage::GetViewState(QPoint& offset, double& zoom) const
{
    offset = GetOffset() - m_origin;
    zoom = GetZoom();
}

ImageViewState CPageBillInputShowImage::GetViewState() const
{
    const QPoint offset = GetOffset() - m_origin;
    return {offset.x(), offset.y(), GetZoom()};
}

void CPageBillInputShowImage::SetViewState(int x, int y, double zoom)
{
    SetZoom(zoom);
    // With the origin at (40, 10), a state of (5, -3) gives offset (45, 7).
    SetOffset(m_origin + QPoint(x, y));
}

void CPageBillInputShowImage::ViewMoved()
{
    emit imageViewChanged(this, GetViewState());
}

void CPageBillInputShowImage::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // Accepting stops Qt from passing the key to the parent dialog, where Enter can press the
        // default button and Escape rejects.
        event->accept();
        return;
    default:
        CImageViewerPage::keyPressEvent(event);
    }
}
