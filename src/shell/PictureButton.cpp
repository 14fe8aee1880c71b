/*
 * Paints a push button from pixmaps, while the base class supplies clicks and the pressed, enabled
 * and focus states. Loading, marking and hovering store their state and schedule a repaint; the
 * next paint event picks picture and shade from it.
 */
#include "shell/PictureButton.h"

#include <QPainter>

PictureButton::PictureButton(const QString& accessibleText, QWidget* parent)
    : QPushButton(parent)
{
    // The button sets no text, so screen readers need this name.
    setAccessibleName(accessibleText);
    setToolTip(accessibleText);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

bool PictureButton::loadImages(const QString& standardFile, const QString& alternateFile)
{
    m_standardFile = standardFile;
    m_alternateFile = alternateFile;
    m_standard = QPixmap(standardFile);
    m_alternate = alternateFile.isEmpty() ? QPixmap() : QPixmap(alternateFile);
    update();
    // A missing alternate is not reported: painting then falls back to the standard picture, even
    // when marked.
    return !m_standard.isNull();
}

void PictureButton::setMarked(bool marked)
{
    if (m_marked == marked)
        return;
    m_marked = marked;
    update();
}

QSize PictureButton::sizeHint() const
{
    // Without a picture the button still asks for a usable 80 x 30 area.
    return m_standard.isNull() ? QSize(80, 30) : m_standard.size();
}

void PictureButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPixmap& picture = (m_marked && !m_alternate.isNull()) ? m_alternate : m_standard;
    if (!picture.isNull()) {
        if (!isEnabled())
            painter.setOpacity(0.45);
        // Stretches the picture to the whole button, without keeping its proportions.
        painter.drawPixmap(rect(), picture);
    }
    if (isDown())
        painter.fillRect(rect(), QColor(0, 0, 0, 50));
    else if (m_hot)
        painter.fillRect(rect(), QColor(255, 255, 255, 40));
    // drawRect's outline reaches one pixel past the given width and height, so an 80-pixel-wide
    // button passes 79 to keep the right edge visible.
    if (hasFocus() && picture.isNull())
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void PictureButton::enterEvent(QEnterEvent* event)
{
    m_hot = true;
    update();
    QPushButton::enterEvent(event);
}

void PictureButton::leaveEvent(QEvent* event)
{
    m_hot = false;
    update();
    QPushButton::leaveEvent(event);
}
