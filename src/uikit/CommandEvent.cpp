/*
 * Carries a command id under one Qt event type, registered on first use and kept for the whole
 * run.
 */
#include "uikit/CommandEvent.h"

CommandEvent::CommandEvent(int commandId)
    : QEvent(EventType())
    , m_commandId(commandId)
{
}

QEvent::Type CommandEvent::EventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}
