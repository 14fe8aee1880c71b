/*
 * Turns the owner's mouse calls into hot, pressed and checked flags and paints from them. A change
 * of flags asks the owner to repaint the button's rectangle, and Draw then picks the strip frame
 * through FrameIndex. CreateButton has to come first: without an owner nothing is repainted or
 * posted.
 */
#include "uikit/CDUIButton.h"

#include "uikit/CommandEvent.h"

#include <QCoreApplication>
#include <QPainter>
#include <QWidget>

int CDUIButton::CreateButton(const QString& caption, const QRect& rect, QWidget* owner, const QImage* picture,
                             int stateCount, int commandId)
{
    if (!caption.isNull())
        m_caption = caption;
    m_rect = rect;
    m_owner = owner;
    m_picture = picture;
    m_stateCount = stateCount;
    m_commandId = commandId;
    return commandId;
}

void CDUIButton::MoveButton(const QRect& rect)
{
    // Needs the old rectangle, so it precedes the assignment: moving from (10, 10) to (30, 15)
    // shifts the icon by (20, 5).
    m_iconOrigin += rect.topLeft() - m_rect.topLeft();
    m_rect = rect;
}

void CDUIButton::Invalidate() const
{
    if (m_owner)
        m_owner->update(m_rect);
}

void CDUIButton::LButtonDown()
{
    if (m_disabled)
        return;
    m_pressed = true;
    Invalidate();
}

void CDUIButton::LButtonUp()
{
    // MouseLeave clears the press, so a button released after the pointer left it does not click.
    if (m_disabled || !m_pressed)
        return;
    m_checked = !m_checked;
    m_pressed = false;
    Invalidate();
    if (m_owner)
        QCoreApplication::postEvent(m_owner, new CommandEvent(m_commandId));
}

void CDUIButton::MouseHover()
{
    if (m_disabled)
        return;
    m_hot = true;
    Invalidate();
}

void CDUIButton::MouseLeave()
{
    if (m_disabled)
        return;
    m_pressed = false;
    m_hot = false;
    Invalidate();
}

int CDUIButton::FrameIndex() const
{
    // A state without its own frame falls through: pressed and hot with two frames gives 1.
    if (m_disabled && m_stateCount > 3)
        return 3;
    if (m_pressed && m_stateCount > 2)
        return 2;
    if (m_hot && m_stateCount > 1)
        return 1;
    return 0;
}

void CDUIButton::Draw(QPainter& painter) const
{
    if (m_picture && !m_picture->isNull() && m_stateCount > 0) {
        const int frameWidth = m_picture->width() / m_stateCount;
        const QRect frame(frameWidth * FrameIndex(), 0, frameWidth, m_picture->height());
        painter.drawImage(m_rect, *m_picture, frame);
    }
    if (!m_caption.isEmpty()) {
        QFont font(QStringLiteral("宋体"));
        font.setPointSize(10);
        painter.save();
        painter.setFont(font);
        painter.setPen(m_disabled ? QColor(128, 128, 128) : QColor(255, 255, 255));
        painter.drawText(m_rect, Qt::AlignCenter, m_caption);
        painter.restore();
    }
}
