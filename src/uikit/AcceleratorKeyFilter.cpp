/*
 * Looks at the application's events before their receivers do and picks out the key presses aimed
 * at one window or its descendants. A press is first reduced to a single key value. That value
 * decides whether the press passes on, is swallowed, or is swallowed after running the action
 * stored under it. Where windows with filters are nested, the outer filter asks the inner ones
 * first and stands back for a key they take.
 */
#include "uikit/AcceleratorKeyFilter.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace {

QKeyCombination Combined(Qt::KeyboardModifiers modifiers, Qt::Key key)
{
    return QKeyCombination(modifiers, key);
}

}  // namespace

AcceleratorKeyFilter::AcceleratorKeyFilter(QWidget* window) : QObject(window), m_window(window)
{
    // Keys go to the focused child first, so the filter watches the application and keeps the
    // events meant for this window.
    qApp->installEventFilter(this);
}

AcceleratorKeyFilter::~AcceleratorKeyFilter()
{
    // qApp is null once the application object is gone, and a window may be destroyed later than
    // that.
    if (qApp) qApp->removeEventFilter(this);
}

void AcceleratorKeyFilter::SetAction(QKeyCombination key, std::function<void()> action)
{
    // An empty function counts as no action: a shared key is then still swallowed, while a key
    // outside the set passes.
    m_actions[key.toCombined()] = std::move(action);
}

bool AcceleratorKeyFilter::IsSharedKey(QKeyCombination key)
{
    static const QKeyCombination shared[] = {
        Combined(Qt::NoModifier, Qt::Key_Delete),        Combined(Qt::ControlModifier, Qt::Key_Return),
        Combined(Qt::ControlModifier, Qt::Key_E),        Combined(Qt::ControlModifier, Qt::Key_P),
        Combined(Qt::ControlModifier, Qt::Key_S),        Combined(Qt::ShiftModifier, Qt::Key_Delete),
        Combined(Qt::ControlModifier, Qt::Key_PageDown), Combined(Qt::NoModifier, Qt::Key_PageDown),
        Combined(Qt::NoModifier, Qt::Key_PageUp),        Combined(Qt::ControlModifier, Qt::Key_PageUp),
        Combined(Qt::ControlModifier, Qt::Key_A),        Combined(Qt::NoModifier, Qt::Key_Left),
        Combined(Qt::NoModifier, Qt::Key_Right),
    };
    for (const QKeyCombination& entry : shared)
        if (entry == key) return true;
    return false;
}

bool AcceleratorKeyFilter::IsEditingKey(QKeyCombination key)
{
    if (key == Combined(Qt::ControlModifier, Qt::Key_A)) return true;
    // Beyond Ctrl+A a modifier rules the key out, so Shift+Delete is taken even from a focused
    // text input.
    if (key.keyboardModifiers() != Qt::NoModifier) return false;
    switch (key.key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        return true;
    default:
        return false;
    }
}

bool AcceleratorKeyFilter::IsEditableTextInput(const QWidget* widget)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(widget)) return !line->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget)) return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) return !plain->isReadOnly();
    // A spin box holds the focus itself in place of its inner line edit, so it needs its own test.
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget)) return !spin->isReadOnly();
    return false;
}

QKeyCombination AcceleratorKeyFilter::KeyOf(const QKeyEvent& event)
{
    // Drops the keypad modifier, which would defeat the exact comparison: Ctrl with the keypad's
    // Enter comes out as Ctrl+Return.
    const Qt::KeyboardModifiers modifiers =
        event.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    Qt::Key key = Qt::Key(event.key());
    if (key == Qt::Key_Enter) key = Qt::Key_Return;
    return QKeyCombination(modifiers, key);
}

bool AcceleratorKeyFilter::Watches(const QWidget* target) const
{
    // isAncestorOf stops at window boundaries, so a dialog opened with this window as its parent
    // is not watched.
    return target == m_window || m_window->isAncestorOf(target);
}

bool AcceleratorKeyFilter::Takes(QKeyCombination key) const
{
    const auto action = m_actions.find(key.toCombined());
    const bool named = action != m_actions.end() && action->second;
    if (!named && !IsSharedKey(key)) return false;
    // An editing key is given up even when it has an action: Delete in an editable line removes a
    // character and runs nothing.
    return !(IsEditingKey(key) && IsEditableTextInput(QApplication::focusWidget()));
}

bool AcceleratorKeyFilter::NestedFilterTakes(const QWidget* target, QKeyCombination key) const
{
    // Stops short of m_window, whose filter is this one. A filter is a direct child of its window,
    // so direct children are enough to find it.
    for (const QWidget* widget = target; widget && widget != m_window; widget = widget->parentWidget()) {
        const auto* nested = widget->findChild<AcceleratorKeyFilter*>(QString(), Qt::FindDirectChildrenOnly);
        if (nested && nested->Takes(key)) return true;
    }
    return false;
}

bool AcceleratorKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    // A press arrives at the QWindow first; it is let through there and caught at the widget,
    // which also makes the cast below valid.
    if (event->type() != QEvent::KeyPress || !m_window || !watched->isWidgetType()) return false;
    const auto* target = static_cast<QWidget*>(watched);
    if (!Watches(target)) return false;

    const auto& keyEvent = static_cast<const QKeyEvent&>(*event);
    const QKeyCombination key = KeyOf(keyEvent);
    if (!Takes(key) || NestedFilterTakes(target, key)) return false;
    // Accepted, or the key would travel on to the target's parents and be taken again.
    event->accept();
    if (keyEvent.isAutoRepeat()) return true;
    const auto action = m_actions.find(key.toCombined());
    if (action != m_actions.end() && action->second) action->second();
    return true;
}
