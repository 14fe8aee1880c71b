#pragma once
// Runs one long uncounted job on a worker while the waiting animation is modal. The worker
// watches the dialog's wait result between its steps (0 once the user pressed ESC) and the dialog
// closes itself when the worker is done. ESC, the end of the session and Stop() also stop the
// transfers of the job at once, so the run returns promptly with what the worker had by then.

#include <functional>
#include <optional>
#include <stop_token>

class CDlgWaitingImg;

class WaitingDialogRun
{
public:
    explicit WaitingDialogRun(CDlgWaitingImg& dialog) : m_dialog(dialog) {}
    WaitingDialogRun(const WaitingDialogRun&) = delete;
    WaitingDialogRun& operator=(const WaitingDialogRun&) = delete;

    // Arms the dialog, starts work on a worker, shows the dialog until the worker ended and
    // returns the worker's result. The work reads the dialog's wait result only.
    template <class Result>
    Result Run(std::function<Result(const CDlgWaitingImg&)> work)
    {
        std::optional<Result> result;
        RunErased([&result, &work](const CDlgWaitingImg& dialog) { result = work(dialog); });
        return std::move(*result);
    }

    // Ends a run in progress as ESC would; for a window that closes. Nothing when none runs.
    void Stop();
    bool IsRunning() const { return m_stop != nullptr; }

private:
    // The work's result is written on the worker and read once the worker was joined.
    void RunErased(const std::function<void(const CDlgWaitingImg&)>& work);

    CDlgWaitingImg& m_dialog;
    std::stop_source* m_stop = nullptr;
};
