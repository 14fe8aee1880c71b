/*
 * Wraps Qt's event delivery in a catch-all, so a throwing handler loses only its own event and the
 * loop carries on.
 */
#include "shell/CaughtEventsApplication.h"

#include "foundation/WorkerFailure.h"
#include "platform/MessageBox.h"

CaughtEventsApplication::CaughtEventsApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool CaughtEventsApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        const QString why = LogWorkerFailure(QStringLiteral("event handling"));
        // Showing the box can throw too, which would leave notify from inside the handler.
        try {
            platform::ShowMessage(why.isEmpty() ? OutOfMemoryText() : why, platform::MsgIconError);
        } catch (...) {
            // Not even the box could be shown: the log has it.
        }
        return false;
    }
}
