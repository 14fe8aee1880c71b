#pragma once
// The wait before an SMS code may be requested again: the get-code button is disabled and
// reads "重新发送(120s)" down to "重新发送(1s)" (or the dialog's own wait text), then "点击获取"
// again. The seconds are taken from the program clock, so a late tick never makes the wait
// longer than 120 s.

#include <QObject>
#include <QString>
#include <QTimer>

class QAbstractButton;

class SmsCodeCountdown : public QObject
{
    Q_OBJECT
public:
    static constexpr int kSeconds = 120;

    // `waitText` holds %1 for the seconds left.
    explicit SmsCodeCountdown(QAbstractButton* button, QString waitText = QStringLiteral("重新发送(%1s)"));

    // Starts (or restarts) the wait; the callers start it around their code request.
    void start();
    // Brings the button up to date with the clock; the timer calls it every second.
    void tick();
    bool isRunning() const { return m_timer.isActive(); }
    // Seconds left as the button shows them; 0 when no wait is running.
    int secondsLeft() const;

signals:
    // After each tick that changed the button: the seconds left, 0 once the wait is over.
    void ticked(int secondsLeft);

private:
    QAbstractButton* m_button;
    QString m_waitText;
    QTimer m_timer;
    qint64 m_startedAt = 0;
};
