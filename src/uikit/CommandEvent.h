#pragma once
// A command posted to a window by a windowless control, carrying the control's command id.

#include <QEvent>

class CommandEvent : public QEvent {
public:
    explicit CommandEvent(int commandId);

    int CommandId() const { return m_commandId; }
    static QEvent::Type EventType();

private:
    int m_commandId;
};
