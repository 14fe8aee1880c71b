#include "uikit/SlowReadSign.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>

SlowReadSign::SlowReadSign(QWidget& widget) : QObject(&widget), m_widget(widget)
{
    m_moment.setSingleShot(true);
    m_moment.setInterval(kMomentMs);
    connect(&m_moment, &QTimer::timeout, this, [this] { Show(m_running > 0); });
}

SlowReadSign::~SlowReadSign()
{
    if (m_shown && m_overriding)
        QGuiApplication::restoreOverrideCursor();
}

void SlowReadSign::Begin()
{
    if (m_running++ == 0 && !m_shown)
        m_moment.start();
}

void SlowReadSign::End()
{
    if (m_running == 0 || --m_running > 0)
        return;
    m_moment.stop();
    Show(false);
}

void SlowReadSign::Show(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    if (shown) {
        // Qt shows no pointer of a disabled widget's own (a call the user waits for disables its
        // window): over one the busy pointer is the program's while the sign shows.
        m_overriding = !m_widget.isEnabled();
        if (m_overriding)
            QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        else
            m_widget.setCursor(Qt::BusyCursor);
    } else {
        if (m_overriding)
            QGuiApplication::restoreOverrideCursor();
        else
            m_widget.unsetCursor();
        m_overriding = false;
    }
    ShownEvent told;
    QCoreApplication::sendEvent(m_widget.window(), &told);
    emit changed(shown);
}

QEvent::Type SlowReadSign::ShownEvent::Kind()
{
    static const auto kind = static_cast<QEvent::Type>(QEvent::registerEventType());
    return kind;
}
