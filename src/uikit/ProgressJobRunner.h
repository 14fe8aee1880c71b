#pragma once
// Runs one job with a progress dialog: the work runs on its own thread while the dialog runs
// modally. Each job gets a fresh stop source, so only that job's cancel reaches it: the dialog's
// cancel, or a closing window through CancelAndWait. A job that ends without reaching the top of
// its range closes the dialog itself. Run returns only after the work has returned, so the
// caller saves, opens or reports only then.

#include <QObject>

#include <functional>
#include <optional>
#include <stop_token>
#include <thread>

class CDlgProgress;

enum class JobOutcome { Completed, Stopped, Failed };

class ProgressJobRunner : public QObject {
    Q_OBJECT
public:
    // Runs on the worker thread: reports to the dialog, polls the token, returns how it ended.
    using Work = std::function<JobOutcome(std::stop_token, CDlgProgress&)>;

    explicit ProgressJobRunner(CDlgProgress& dialog, QObject* parent = nullptr);
    // Cancels a running job and waits for it.
    ~ProgressJobRunner() override;
    ProgressJobRunner(const ProgressJobRunner&) = delete;
    ProgressJobRunner& operator=(const ProgressJobRunner&) = delete;

    // Starts the work, runs the dialog and waits in an event loop until the work returned.
    // A call while a job runs starts nothing and returns Stopped.
    JobOutcome Run(Work work);
    // True from the start of a job until its work returned.
    bool IsBusy() const { return m_busy; }
    // Whether the last Run's dialog ended rejected (its 取消, Esc, a close) rather than by
    // reaching its top: a 取消 may land just after the work returned, before the dialog closed.
    bool DialogRejected() const { return m_dialogRejected; }
    // For a window that closes: asks the running job to stop, ends its dialog and waits.
    void CancelAndWait();

signals:
    // On the GUI thread, once the work returned.
    void workerFinished(JobOutcome outcome);

private:
    void OnWorkerFinished(JobOutcome outcome);
    void WaitForWorker();

    CDlgProgress& m_dialog;
    std::stop_source m_stop;
    std::thread m_worker;
    std::optional<JobOutcome> m_outcome;
    bool m_busy = false;
    bool m_dialogRunning = false;
    bool m_dialogRejected = false;
};
