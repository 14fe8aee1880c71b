#pragma once
// Runs work of unknown length (the read of a workbook the user chose) on a worker while a progress
// box stands busy in front of the window with its 取消. The work hears one stop: the box's 取消
// (or Esc), the main window's close while the box stands (which cancels it), and the session's
// end (which rejects every modal box). The window under the box takes no input meanwhile, so
// nothing starts twice; it is usable again once the run returns.

#include "foundation/WorkerFailure.h"
#include "uikit/CDlgProgress.h"
#include "uikit/ProgressJobRunner.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

template <class Result>
struct StoppableBusyOutcome {
    std::optional<Result> result;  // what the work gave, when it ran to its end
    bool stopped = false;          // stopped before its end: nothing of it is to be used or told
    QString failure;               // why it failed otherwise (the memory ran out ...)
};

// Shows title (and detail under the bar) while work runs; returns once the work returned, or, for
// a work stopped and held in a system call, a bound after its stop (stopped then). The work is
// copied: a work given up on reaches nothing of its caller.
template <class Result>
StoppableBusyOutcome<Result> RunStoppableBusy(QWidget* parent, const QString& title, const QString& detail,
                                              const std::function<Result(std::stop_token)>& work)
{
    CDlgProgress box(parent);
    // Shown as the box opens. Kept open while the bar stands busy (a range of nothing is already
    // at its top), until the work is done.
    box.SetTitleText(title);
    box.SetDetailText(detail);
    box.ShowProgress(true);
    box.SetRange(0, 0);
    box.SetKeepOpen(true);
    ProgressJobRunner runner(box);
    // The work holds what it reaches, so a work held in a system call (a workbook on a share that
    // stalled) is given up a bound after the stop, and the window goes on.
    auto outcome = std::make_shared<StoppableBusyOutcome<Result>>();
    const JobOutcome ended = runner.Run(
        [outcome, work](std::stop_token stop, CDlgProgress& progress) {
            const JobOutcome done = CatchWorkerFailure(
                QStringLiteral("stoppable busy run"),
                [&] {
                    Result result = work(stop);
                    if (stop.stop_requested())
                        return JobOutcome::Stopped;
                    outcome->result.emplace(std::move(result));
                    return JobOutcome::Completed;
                },
                [&outcome](const QString& why) {
                    outcome->failure = why;
                    return JobOutcome::Failed;
                });
            platform::BoundedThread::WhileWaitedFor([&progress] { progress.SetKeepOpen(false); });
            return done;
        },
        WorkReach::OwnCopies);
    // A 取消 that lands just as the work returned still wins: the user was told nothing of a
    // result and asked for none. The outcome of a stopped work is not read: one given up on may
    // still write it.
    if (ended == JobOutcome::Stopped || (ended == JobOutcome::Completed && runner.DialogRejected()))
        return {std::nullopt, true, QString()};
    return std::move(*outcome);
}
