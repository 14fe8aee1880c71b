#pragma once
// Runs work on the GUI thread for a worker that needs a dialog answer.

#include <functional>

namespace uikit {

// Runs the call on the GUI thread and returns when it has finished: directly when the caller is
// the GUI thread, else by posting it and waiting. A worker running a job (one that lent its stop
// token through webservice::TransferStopScope) gives up as soon as the job is stopped, unless
// the GUI thread has already begun the call; it then returns false and the call never runs.
// True when the call ran.
bool CallOnGuiThread(const std::function<void()>& call);

}  // namespace uikit
