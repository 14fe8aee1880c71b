/*
 * Catches keyboard events through the application object while installed and turns the first key
 * press or release into one call of the cancel callback. m_installed makes repeated calls of
 * Install or Remove harmless.
 */
#include "review/DragKeyCancelFilter.h"

#include <QCoreApplication>
#include <QEvent>

DragKeyCancelFilter::DragKeyCancelFilter(std::function<void()> cancel, QObject* parent)
    : QObject(parent), m_cancel(std::move(cancel))
{
}

DragKeyCancelFilter::~DragKeyCancelFilter()
{
    Remove();
}

void DragKeyCancelFilter::Install()
{
    if (m_installed || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(this);
    m_installed = true;
}

void DragKeyCancelFilter::Remove()
{
    if (!m_installed)
        return;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    m_installed = false;
}

bool DragKeyCancelFilter::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Taken here so no shortcut fires; the key press that follows cancels the drag.
        event->accept();
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // Removed before the callback runs, so keys that arrive while it works pass through and
        // cancel is not called again.
        Remove();
        if (m_cancel)
            m_cancel();
        return true;
    default:
        return false;
    }
}
