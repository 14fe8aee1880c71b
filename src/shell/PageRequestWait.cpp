#include "shell/PageRequestWait.h"

#include "shell/RunWithoutFreezing.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

void RunWhilePageWaits(QWidget& page, const std::function<void()>& request)
{
    // Disabling the page takes the focus from the control that asked; it gets it back.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    page.setEnabled(false);
    RunWithoutFreezing<bool>([&request] {
        request();
        return true;
    });
    page.setEnabled(true);
    if (focused && page.isAncestorOf(focused) && focused->isVisible())
        focused->setFocus();
}
