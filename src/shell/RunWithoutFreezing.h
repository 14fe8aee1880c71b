#pragma once
// How the shell and its pages run work that waits (service requests, downloads, big files).
// The rules every window follows:
//  - The request runs on a worker. It takes its inputs by value and returns what it read; it
//    never touches a widget and never writes a shared record (theConfig, theCurrentUser, the
//    document's lists).
//  - The result is handed to a completion on the GUI thread (the value RunWithoutFreezing
//    returns, the done callback of BackgroundRequests). Only there are widgets updated and
//    shared records written; a web method that both requests and stores is called as its
//    request part on the worker and its store part in the completion.
//  - Every job has its own std::stop_token. The transfers it makes stop with it (the job lends
//    its token to the thread through webservice::TransferStopScope), at once, also while no
//    byte moves.
//  - A window stops and joins its jobs before it closes. Pages and their dialogs are deleted
//    with deleteLater, never while code of theirs waits in a nested loop (RunWithoutFreezing, a
//    modal exec(), a message box); the session end unwinds those loops before it closes.
//  - A worker never blocks on the GUI thread while the GUI thread may wait for it: a worker's
//    blocking GUI calls give up once its job is stopped, and joins have a bound.
//  - A failure keeps its reason: the answer's message, or the file writer's errorString().
//
// RunWithoutFreezing runs one blocking call on a short-lived worker while the GUI thread keeps
// painting in a local event loop, and returns its result. The caller disables its controls
// meanwhile, so nothing can be started twice. The job stops when the session ends; its call then
// returns promptly with whatever its stopped requests gave (empty answers, failure codes).

#include "platform/QueuedCall.h"
#include "shell/ForegroundJobs.h"
#include "webservice/CurlExchange.h"

#include <QEventLoop>
#include <exception>
#include <functional>
#include <optional>
#include <thread>

template <class Result>
Result RunWithoutFreezing(std::function<Result()> work)
{
    QEventLoop loop;
    std::optional<Result> result;
    std::exception_ptr failed;
    const ForegroundJobs::Job job;
    {
        std::jthread worker([&, stop = job.token()] {
            // The call's exception is thrown again on the calling thread, as if it had made the
            // call itself: never out of the worker.
            try {
                const webservice::TransferStopScope lent(stop);
                Result value = work();
                platform::PostQueued(&loop, [&result, &loop, value] {
                    result = value;
                    loop.quit();
                });
            } catch (...) {
                failed = std::current_exception();
                platform::PostQueued(&loop, [&loop] { loop.quit(); });
            }
        });
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (failed)
        std::rethrow_exception(failed);
    return *result;
}
