#pragma once
// Moves a window that has no title bar by a drag on its body. The move starts only once the
// pointer has travelled the desktop's drag distance with the left button held, never on a bare
// press: a short click or a touchpad tap leaves the window where it is (a move the window
// manager takes over on a press would follow the pointer after the release already passed).
// The window manager moves the window where it can; elsewhere the window follows the pointer
// itself until the button is released.

#include <QPoint>

class QMouseEvent;
class QWidget;

namespace uikit {

class WindowDragMove {
public:
    // area is the widget dragged by (the window itself, or a child standing in for its caption);
    // its window moves.
    explicit WindowDragMove(QWidget& area) : m_area(area) {}

    // Feed the left-button press, the moves and the release of the area that drags the
    // window; each returns whether it took the event.
    bool press(const QMouseEvent& event);
    bool move(const QMouseEvent& event);
    bool release(const QMouseEvent& event);

    // Whether a drag of the window is under way (the window follows the pointer itself).
    bool dragging() const { return m_state == State::Following; }

private:
    enum class State { Idle, Pressed, Following };

    QWidget& m_area;
    State m_state = State::Idle;
    QPoint m_pressAt;      // global position of the press
    QPoint m_windowAtPress;
};

}  // namespace uikit
