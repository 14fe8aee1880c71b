#include "uikit/WheelPassesUnfocused.h"

#include <QEvent>
#include <QVariant>
#include <QWidget>

namespace {

class WheelPassFilter : public QObject {
public:
    explicit WheelPassFilter(QWidget& field) : QObject(&field), m_field(field) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_field && event->type() == QEvent::Wheel && !m_field.hasFocus()) {
            // Not taken here: the application hands an ignored wheel turn on to the parents.
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& m_field;
};

}  // namespace

namespace uikit {

void PassWheelUnlessFocused(QWidget& field)
{
    static constexpr char kMark[] = "talvoriumWheelPasses";
    if (field.property(kMark).toBool())
        return;
    field.setProperty(kMark, true);
    field.setFocusPolicy(Qt::StrongFocus);
    field.installEventFilter(new WheelPassFilter(field));  // owned by the field
}

}  // namespace uikit
