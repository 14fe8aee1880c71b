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
//
// RunStoppable does the same for work the user may stop: the work hears its stop token (the
// caller's stop and the session's end), and the window keeps taking the user's input meanwhile,
// so that the one control the caller leaves enabled (its cancel) can request the stop.
//
// Whatever the work throws is thrown again on the calling thread, as if it had made the call
// itself: never out of the worker. A worker that cannot even post its end (memory run out) is
// seen ended by the waiting loop's own look, so the window never waits for ever.

#include "foundation/WorkerFailure.h"
#include "platform/QueuedCall.h"
#include "shell/ForegroundJobs.h"
#include "uikit/SlowReadSign.h"
#include "webservice/CurlExchange.h"

#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <exception>
#include <functional>
#include <optional>
#include <stop_token>
#include <thread>

namespace runwithoutfreezing {

// How often the waiting loop looks whether its worker ended without a word.
inline constexpr int kEndLookMs = 200;

template <class Result>
Result Run(const std::function<Result(std::stop_token)>& work, const std::stop_token& callerStop, QEventLoop::ProcessEventsFlags flags)
{
    QEventLoop loop;
    std::optional<Result> result;
    std::exception_ptr failed;
    std::atomic<bool> ended{false};
    const ForegroundJobs::Job job;
    std::stop_source stop;
    const std::stop_callback sessionEnds(job.token(), [&stop] { stop.request_stop(); });
    const std::stop_callback callerStops(callerStop, [&stop] { stop.request_stop(); });
    QTimer endLook;
    endLook.callOnTimeout(&loop, [&ended, &loop] {
        if (ended.load())
            loop.quit();
    });
    endLook.start(kEndLookMs);
    {
        std::jthread worker([&, token = stop.get_token()] {
            try {
                const webservice::TransferStopScope lent(token);
                result.emplace(work(token));
            } catch (...) {
                failed = std::current_exception();
            }
            ended.store(true);
            try {
                ThrowIfAskedFor(QStringLiteral("blocking run's report"));
                platform::PostQueued(&loop, [&loop] { loop.quit(); });
            } catch (...) {
                // No memory left to post the end: the loop's own look finds it.
            }
        });
        loop.exec(flags);
    }
    if (failed)
        std::rethrow_exception(failed);
    return std::move(*result);
}

}  // namespace runwithoutfreezing

template <class Result>
Result RunWithoutFreezing(std::function<Result()> work)
{
    return runwithoutfreezing::Run<Result>([&work](std::stop_token) { return work(); }, {}, QEventLoop::ExcludeUserInputEvents);
}

// As above, with the waiting widget's busy sign shown while the work outlasts a moment.
template <class Result>
Result RunWithoutFreezing(SlowReadSign& busySign, std::function<Result()> work)
{
    const SlowReadSign::Scope busy(busySign);
    return RunWithoutFreezing<Result>(std::move(work));
}

template <class Result>
Result RunStoppable(std::function<Result(std::stop_token)> work, const std::stop_token& userStop)
{
    return runwithoutfreezing::Run<Result>(work, userStop, QEventLoop::AllEvents);
}
