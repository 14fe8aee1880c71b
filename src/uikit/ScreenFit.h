#pragma once
// Window sizes that keep on the screen: a dialog laid out for a large desktop still fits a small
// laptop screen, or one whose desktop is scaled to 150 % or 200 % (Qt hands the program that
// screen's size in its own, larger pixels).

#include <QSize>

class QWidget;

namespace uikit {

// The wanted size, shrunk where needed to the work area of the screen the widget is on (the
// primary screen before it is shown), less the room of a window frame.
QSize SizeOnScreen(const QWidget& widget, QSize wanted);

}  // namespace uikit
