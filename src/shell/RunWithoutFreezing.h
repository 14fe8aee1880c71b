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
// seen ended by the waiting loop's own look, so the window never waits for ever. A stopped work
// still running after a bound (held in a system call: a file on a stalled network share) is given
// up: the call returns an empty result, and the work, which takes its inputs by value, reaches
// the caller's objects from then on only through platform::BoundedThread::WhileWaitedFor. No
// thread to start (memory or threads run out) throws std::system_error on the calling thread.

#include "foundation/WorkerFailure.h"
#include "platform/BoundedThread.h"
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
#include <memory>
#include <stop_token>
#include <type_traits>

namespace runwithoutfreezing {

// How often the waiting loop looks whether its worker ended without a word.
inline constexpr int kEndLookMs = 200;

template <class Result>
Result Run(std::function<Result(std::stop_token)> work, const std::stop_token& callerStop, QEventLoop::ProcessEventsFlags flags)
{
    // What the worker brings: shared with it, as a worker given up on outlives this call.
    struct Outcome {
        std::optional<Result> result;
        std::exception_ptr failed;
        std::atomic<bool> ended{false};
    };
    // A worker given up on answers as a stopped one would: with nothing.
    static_assert(std::is_default_constructible_v<Result>, "a stopped job's result must have an empty value");
    auto outcome = std::make_shared<Outcome>();
    QEventLoop loop;
    const ForegroundJobs::Job job;
    std::stop_source stop;
    const std::stop_callback sessionEnds(job.token(), [&stop] { stop.request_stop(); });
    const std::stop_callback callerStops(callerStop, [&stop] { stop.request_stop(); });
    // A stopped worker that does not end soon is held in a system call that may never return:
    // the wait ends all the same.
    platform::StoppedWorkerWatch stopped;
    QTimer endLook;
    endLook.callOnTimeout(&loop, [&] {
        if (outcome->ended.load() || stopped.BoundPassed(stop.stop_requested()))
            loop.quit();
    });
    endLook.start(kEndLookMs);
    platform::BoundedThread worker([outcome, work = std::move(work), token = stop.get_token(), &loop] {
        try {
            const webservice::TransferStopScope lent(token);
            outcome->result.emplace(work(token));
        } catch (...) {
            outcome->failed = std::current_exception();
        }
        outcome->ended.store(true);
        try {
            ThrowIfAskedFor(QStringLiteral("blocking run's report"));
            platform::BoundedThread::WhileWaitedFor([&loop] { platform::PostQueued(&loop, [&loop] { loop.quit(); }); });
        } catch (...) {
            // No memory left to post the end: the loop's own look finds it.
        }
    });
    loop.exec(flags);
    // Left early (the program ends, or the stopped worker is held): its result is not waited for.
    if (!outcome->ended.load())
        stop.request_stop();
    if (!worker.JoinWithin())
        return Result{};
    if (outcome->failed)
        std::rethrow_exception(outcome->failed);
    return std::move(*outcome->result);
}

}  // namespace runwithoutfreezing

template <class Result>
Result RunWithoutFreezing(std::function<Result()> work)
{
    return runwithoutfreezing::Run<Result>([work = std::move(work)](std::stop_token) { return work(); }, {}, QEventLoop::ExcludeUserInputEvents);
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
    return runwithoutfreezing::Run<Result>(std::move(work), userStop, QEventLoop::AllEvents);
}
