#include "uikit/WheelPassesUnfocused.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace {

// A drop-down or a number/date box: what the wheel would turn.
bool TurnsWithTheWheel(const QObject* object)
{
    return qobject_cast<const QComboBox*>(object) || qobject_cast<const QAbstractSpinBox*>(object);
}

// Whether the field or a part of it (the line edit of an editable drop-down) has the keyboard.
bool HasKeyboard(const QWidget& field)
{
    const QWidget* focused = QApplication::focusWidget();
    return field.hasFocus() || (focused && field.isAncestorOf(focused));
}

// Takes the wheel from a field without the keyboard. Not taken, the wheel turn goes on to the
// field's parents (the application hands an ignored turn on), where a scrolling pane takes it.
bool WithholdsWheel(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel || !TurnsWithTheWheel(watched))
        return false;
    const auto* field = static_cast<QWidget*>(watched);
    if (HasKeyboard(*field))
        return false;
    event->ignore();
    return true;
}

// The wheel gives such a field the keyboard no more (Qt's default for them is Qt::WheelFocus).
void TakeKeyboardByClickOnly(QWidget& field)
{
    if (field.focusPolicy() == Qt::WheelFocus)
        field.setFocusPolicy(Qt::StrongFocus);
}

class WheelPassFilter : public QObject {
public:
    explicit WheelPassFilter(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish && TurnsWithTheWheel(watched))
            TakeKeyboardByClickOnly(*static_cast<QWidget*>(watched));
        return WithholdsWheel(watched, event) || QObject::eventFilter(watched, event);
    }
};

}  // namespace

namespace uikit {

void PassWheelUnlessFocusedEverywhere()
{
    static constexpr char kMark[] = "talvoriumWheelPassesEverywhere";
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || application->property(kMark).toBool())
        return;
    application->setProperty(kMark, true);
    // Owned by the application; it sees every widget's Polish before the widget first shows.
    application->installEventFilter(new WheelPassFilter(application));
}

void PassWheelUnlessFocused(QWidget& field)
{
    static constexpr char kMark[] = "talvoriumWheelPasses";
    if (field.property(kMark).toBool())
        return;
    field.setProperty(kMark, true);
    field.setFocusPolicy(Qt::StrongFocus);
    field.installEventFilter(new WheelPassFilter(&field));  // owned by the field
}

}  // namespace uikit
