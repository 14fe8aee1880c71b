/*
 * Carries a drag picture in a translucent tool-tip window. Begin stores picture and hot spot, then
 * sizes, places and shows the window; MoveTo keeps the hot spot on the cursor; End hides the
 * window and drops the picture.
 */
#include "review/CardDragImage.h"

#include <QPainter>

CardDragImage::CardDragImage(QWidget* owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput
                         | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
}

void CardDragImage::Begin(const QImage& picture, QPoint hotSpot, QPoint globalCursor)
{
    m_picture = picture;
    m_hotSpot = hotSpot;
    resize(picture.size());
    // Needs the new hot spot, and comes before show so that the window does not appear at its
    // former place first.
    MoveTo(globalCursor);
    show();
    update();
}

void CardDragImage::MoveTo(QPoint globalCursor)
{
    move(globalCursor - m_hotSpot);
}

void CardDragImage::End()
{
    hide();
    m_picture = QImage();
}

void CardDragImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Source mode copies the picture's alpha too, so its transparent corners replace the window's
    // pixels instead of blending with them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, m_picture);
}
