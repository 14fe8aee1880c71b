#include "shell/PageRequestWait.h"

#include "shell/RunWithoutFreezing.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

void RunWhilePageWaits(QWidget& page, const std::function<void()>& request)
{
    // Disabling the page takes the focus from the control that asked; it gets it back. The
    // window names that control also while a dialog that just closed still has the keyboard.
    const QPointer<QWidget> focused = page.window()->focusWidget();
    page.setEnabled(false);
    RunWithoutFreezing<bool>([&request] {
        request();
        return true;
    });
    page.setEnabled(true);
    if (focused && page.isAncestorOf(focused) && focused->isVisible())
        focused->setFocus();
}
