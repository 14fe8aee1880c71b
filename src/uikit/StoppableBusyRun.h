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
#include <optional>
#include <stop_token>

template <class Result>
struct StoppableBusyOutcome {
    std::optional<Result> result;  // what the work gave, when it ran to its end
    bool stopped = false;          // stopped before its end: nothing of it is to be used or told
    QString failure;               // why it failed otherwise (the memory ran out ...)
};

// Shows title (and detail under the bar) while work runs; returns once the work returned.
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
    StoppableBusyOutcome<Result> outcome;
    const JobOutcome ended = runner.Run([&](std::stop_token stop, CDlgProgress& progress) {
        const JobOutcome done = CatchWorkerFailure(
            QStringLiteral("stoppable busy run"),
            [&] {
                Result result = work(stop);
                if (stop.stop_requested())
                    return JobOutcome::Stopped;
                outcome.result.emplace(std::move(result));
                return JobOutcome::Completed;
            },
            [&outcome](const QString& why) {
                outcome.failure = why;
                return JobOutcome::Failed;
            });
        progress.SetKeepOpen(false);
        return done;
    });
    // A 取消 that lands just as the work returned still wins: the user was told nothing of a
    // result and asked for none.
    outcome.stopped = ended == JobOutcome::Stopped || (ended == JobOutcome::Completed && runner.DialogRejected());
    if (outcome.stopped)
        outcome.result.reset();
    return outcome;
}
