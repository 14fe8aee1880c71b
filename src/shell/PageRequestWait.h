#pragma once
// A page's request the user waits for: it runs off the GUI thread (RunWithoutFreezing) while
// the page is disabled but keeps painting, so nothing on it starts twice; the control that had
// the focus gets it back.

#include <functional>

class QWidget;

// Runs the request (which must touch no widget and no shared record) and returns once it ended.
void RunWhilePageWaits(QWidget& page, const std::function<void()>& request);

// Disables the page or dialog while `wait` runs (a request waited for without freezing), drops
// the presses and keys made on it meanwhile, and then gives the keyboard back to its control that had it, also when a dialog that closed just
// before still held the keyboard (the window then hands it over once it is active again).
void KeepKeyboardWhileDisabled(QWidget& widget, const std::function<void()>& wait);
