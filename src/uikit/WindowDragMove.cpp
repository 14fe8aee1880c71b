/*
 * Turns one widget's mouse events into a move of its window. A press arms the drag, enough travel
 * hands it to the window manager or starts following, and a release or a lost button returns to
 * idle. While idle, move and release take nothing, so a press has to come first.
 */
#include "uikit/WindowDragMove.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace uikit {

bool WindowDragMove::press(const QMouseEvent& event)
{
    if (event.button() != Qt::LeftButton)
        return false;
    m_state = State::Pressed;
    m_pressAt = event.globalPosition().toPoint();
    m_windowAtPress = m_area.window()->pos();
    return true;
}

bool WindowDragMove::move(const QMouseEvent& event)
{
    if (m_state == State::Idle)
        return false;
    if (!(event.buttons() & Qt::LeftButton)) {
        // The release went elsewhere: nothing is held, so nothing moves.
        m_state = State::Idle;
        return false;
    }
    const QPoint travelled = event.globalPosition().toPoint() - m_pressAt;
    if (m_state == State::Pressed) {
        if (travelled.manhattanLength() < QApplication::startDragDistance())
            return true;
        QWindow* handle = m_area.window()->windowHandle();
        if (handle && handle->startSystemMove()) {
            // The window manager has the pointer until the button comes up.
            m_state = State::Idle;
            return true;
        }
        m_state = State::Following;
    }
    // Counting from the position at the press, not from the last event, lets skipped events leave
    // no error.
    m_area.window()->move(m_windowAtPress + travelled);
    return true;
}

bool WindowDragMove::release(const QMouseEvent& event)
{
    if (event.button() != Qt::LeftButton || m_state == State::Idle)
        return false;
    m_state = State::Idle;
    return true;
}

}  // namespace uikit
