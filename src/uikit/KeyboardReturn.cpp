#include "uikit/KeyboardReturn.h"

#include <QApplication>

KeyboardReturn::KeyboardReturn() : m_control(QApplication::focusWidget())
{
}

KeyboardReturn::~KeyboardReturn()
{
    GiveTo(m_control);
}

void KeyboardReturn::GiveTo(QWidget* control)
{
    if (!control || !control->isVisible() || !control->isEnabled())
        return;
    QWidget* window = control->window();
    // A modal window still up keeps the keyboard; its own end gives it back.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window)
        return;
    window->activateWindow();
    control->setFocus(Qt::OtherFocusReason);
}
