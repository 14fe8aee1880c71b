#include "uikit/KeyboardReturn.h"

#include <QApplication>
#include <QWindow>

ActivationWatch::ActivationWatch(const QWidget* ownWindow) : m_state(std::make_shared<State>())
{
    m_state->held = ownWindow ? ownWindow->window()->isActiveWindow() : QApplication::activeWindow() != nullptr;
    m_connection = QObject::connect(
        qApp, &QGuiApplication::focusWindowChanged, qApp,
        [state = std::weak_ptr<State>(m_state), last = QPointer<QWindow>(QGuiApplication::focusWindow())](QWindow* now) mutable {
            const auto watched = state.lock();
            if (!watched)
                return;
            // A window of ours that closes hands the activation on (to ours, or to none); one that
            // stays open and loses it lost it to another program.
            if (now)
                watched->held = true;
            else if (last && last->isVisible())
                watched->held = false;
            last = now;
        });
}

ActivationWatch::~ActivationWatch()
{
    QObject::disconnect(m_connection);
}

KeyboardReturn::KeyboardReturn() : KeyboardReturn(QApplication::focusWidget())
{
}

KeyboardReturn::KeyboardReturn(QWidget* control) : m_control(control)
{
}

KeyboardReturn::~KeyboardReturn()
{
    GiveTo(m_control, m_watch.ProgramHoldsActivation());
}

void KeyboardReturn::GiveTo(QWidget* control, bool mayActivate)
{
    if (!control || !control->isVisible() || !control->isEnabled())
        return;
    QWidget* window = control->window();
    // A modal window still up keeps the activation; the control gets the keyboard when it ends.
    const QWidget* modal = QApplication::activeModalWidget();
    if (mayActivate && !window->isActiveWindow() && (!modal || modal == window))
        window->activateWindow();
    control->setFocus(Qt::OtherFocusReason);
}
