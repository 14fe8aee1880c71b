#pragma once
// A page's request the user waits for: it runs off the GUI thread (RunWithoutFreezing) while
// the page is disabled but keeps painting, so nothing on it starts twice; the control that had
// the focus gets it back.

#include <functional>

class QWidget;

// Runs the request (which must touch no widget and no shared record) and returns once it ended.
void RunWhilePageWaits(QWidget& page, const std::function<void()>& request);
