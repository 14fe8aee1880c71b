#include "imaging/CPageBillInputShowImage.h"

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
    m_origin = GetOffset();
    return loaded;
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
        event->accept();
        return;
    default:
        CImageViewerPage::keyPressEvent(event);
    }
}
