/*
 * Paints the button for its current mode and pressed state; a mode other than 1 or 2, or a picture
 * that cannot be read, paints nothing.
 */
#include "uikit/CImagePngButton.h"

#include <QImage>
#include <QPainter>

CImagePngButton::CImagePngButton(QWidget* parent)
    : QAbstractButton(parent)
{
}

CImagePngButton::~CImagePngButton() = default;

void CImagePngButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_mode == 1) {
        painter.fillRect(rect(), isDown() ? m_pressedColour : m_normalColour);
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_caption);
    } else if (m_mode == 2) {
        // A pressed picture is squeezed by 2 pixels at top and bottom: a button 30 high draws it
        // 26 high.
        if (isDown()) {
            const QImage pressed(m_pressedImagePath);
            if (!pressed.isNull())
                painter.drawImage(rect().adjusted(0, 2, 0, -2), pressed);
        } else {
            const QImage normal(m_normalImagePath);
            if (!normal.isNull())
                painter.drawImage(rect(), normal);
        }
    }
}
