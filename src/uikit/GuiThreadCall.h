#pragma once
// Runs work on the GUI thread for a worker that needs a dialog answer.

#include <functional>

namespace uikit {

// Runs the call on the GUI thread and returns when it has finished: directly when the caller is
// the GUI thread, else through a blocking queued call (the GUI thread must not be waiting for the
// caller at that moment).
void CallOnGuiThread(const std::function<void()>& call);

}  // namespace uikit
