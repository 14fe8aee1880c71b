#include "shell/NewDocumentShortcutFilter.h"

#include <QKeyEvent>

bool NewDocumentShortcutFilter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & Qt::ControlModifier) && key->key() == Qt::Key_N) {
            // Accepting the override keeps a Ctrl+N shortcut from firing; the key event that
            // would follow is swallowed too.
            event->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
