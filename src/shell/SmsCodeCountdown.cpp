/*
 * Drives a button's wait from a start time and a one-second timer. The timer only triggers
 * refreshes; the number shown is computed afresh from the clock, and the timer's active state
 * doubles as the running flag.
 */
#include "shell/SmsCodeCountdown.h"

#include "platform/Clock.h"

#include <QAbstractButton>

namespace {
const QString kIdleText = QStringLiteral("点击获取");
}

SmsCodeCountdown::SmsCodeCountdown(QAbstractButton* button, QString waitText)
    : QObject(button)
    , m_button(button)
    , m_waitText(std::move(waitText))
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &SmsCodeCountdown::tick);
}

void SmsCodeCountdown::start()
{
    m_startedAt = platform::NowMSecs();
    m_button->setEnabled(false);
    // The timer has to run before tick(), which returns at once while it is inactive; this first
    // tick shows the full wait without a second's delay.
    m_timer.start();
    tick();
}

int SmsCodeCountdown::secondsLeft() const
{
    if (!m_timer.isActive())
        return 0;
    // Whole seconds count: 1500 ms elapsed give 120 - 1 = 119.
    const qint64 elapsed = platform::NowMSecs() - m_startedAt;
    // A clock set back counts as no time passed.
    const qint64 left = kSeconds - qMax<qint64>(0, elapsed) / 1000;
    return int(qMax<qint64>(0, left));
}

void SmsCodeCountdown::tick()
{
    if (!m_timer.isActive())
        return;
    const int left = secondsLeft();
    if (left <= 0) {
        m_timer.stop();
        m_button->setEnabled(true);
        m_button->setText(kIdleText);
        emit ticked(0);
        return;
    }
    m_button->setText(m_waitText.arg(left));
    emit ticked(left);
}
