#pragma once
// Runs one long uncounted job on a worker while the waiting animation is modal. The worker
// hears its stop between its steps and the dialog closes itself when the worker is done. ESC, the
// end of the session and Stop() stop the job, its transfers at once, so the run returns promptly
// with what the worker had by then. A stopped worker held in a system call that does not return
// is given up a bound after its stop: the run returns an empty result, and the work, which takes
// its inputs by value, reaches nothing of its caller from then on.

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <type_traits>

class CDlgWaitingImg;

class WaitingDialogRun
{
public:
    explicit WaitingDialogRun(CDlgWaitingImg& dialog) : m_dialog(dialog) {}
    WaitingDialogRun(const WaitingDialogRun&) = delete;
    WaitingDialogRun& operator=(const WaitingDialogRun&) = delete;

    // Arms the dialog, starts work on a worker, shows the dialog until the worker ended and
    // returns the worker's result; an empty result for a worker given up on.
    template <class Result>
    Result Run(std::function<Result(const std::stop_token&)> work)
    {
        static_assert(std::is_default_constructible_v<Result>, "a run given up on answers with an empty result");
        // Shared with the worker, which may outlive this call.
        auto result = std::make_shared<std::optional<Result>>();
        if (!RunErased([result, work = std::move(work)](const std::stop_token& stop) { result->emplace(work(stop)); }))
            return Result{};
        return std::move(**result);
    }

    // Ends a run in progress as ESC would; for a window that closes. Nothing when none runs.
    void Stop();
    bool IsRunning() const { return m_stop != nullptr; }

private:
    // False when the worker was given up on: what it writes is not to be read.
    bool RunErased(std::function<void(const std::stop_token&)> work);

    CDlgWaitingImg& m_dialog;
    std::stop_source* m_stop = nullptr;
};
