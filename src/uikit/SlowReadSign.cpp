#include "uikit/SlowReadSign.h"

#include <QWidget>

SlowReadSign::SlowReadSign(QWidget& widget) : QObject(&widget), m_widget(widget)
{
    m_moment.setSingleShot(true);
    m_moment.setInterval(kMomentMs);
    connect(&m_moment, &QTimer::timeout, this, [this] { Show(m_running > 0); });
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
    if (shown)
        m_widget.setCursor(Qt::BusyCursor);
    else
        m_widget.unsetCursor();
    emit changed(shown);
}
