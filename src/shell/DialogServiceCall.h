#pragma once
// A service call a dialog or page waits for: it runs off the GUI thread (RunWithoutFreezing) while
// the window is disabled but keeps painting, so nothing on it starts twice; a call slower than a
// moment shows the window's busy sign.

#include <QString>

#include <functional>

class QWidget;

// Runs request (service calls that give a code and fill a message, touching no widget and no
// shared record) and gives its code; message takes the message it filled.
int CallWhileDisabled(QWidget& window, const std::function<int(QString& message)>& request, QString& message);

// The same, showing a failure in an error box (the answer's failure text for its code and
// message). True when the code was 0.
bool CallShowingFailure(QWidget& window, const std::function<int(QString& message)>& request);
