#include "shell/PageRequestWait.h"

#include "shell/RunWithoutFreezing.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

void KeepKeyboardWhileDisabled(QWidget& widget, const std::function<void()>& wait)
{
    // Disabling takes the keyboard from the control that asked, and a window not yet active
    // again forgets it; the window names that control all the same.
    const QPointer<QWidget> focused = widget.window()->focusWidget();
    widget.setEnabled(false);
    wait();
    // The clicks and keys the window system held back while the request ran reach the disabled
    // controls now, which drop them: a second press of the button that sent the request (or
    // Return on a dialog), made while waiting, would otherwise send it again once the wait ended,
    // even to a dialog already closed by the first answer.
    QCoreApplication::processEvents();
    widget.setEnabled(true);
    if (focused && (focused == &widget || widget.isAncestorOf(focused)) && focused->isVisible())
        focused->setFocus();
}

void RunWhilePageWaits(QWidget& page, const std::function<void()>& request)
{
    KeepKeyboardWhileDisabled(page, [&request] {
        RunWithoutFreezing<bool>([&request] {
            request();
            return true;
        });
    });
}
