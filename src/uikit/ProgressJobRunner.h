#pragma once
// Runs one job with a progress dialog: the work runs on its own thread while the dialog runs
// modally. Each job gets a fresh stop source, so only that job's cancel reaches it: the dialog's
// cancel, or a closing window through CancelAndWait. A job that ends without reaching the top of
// its range closes the dialog itself. Run returns only after the work has returned, so the
// caller saves, opens or reports only then.
//
// A stopped work held in a system call that does not return (a file on a share that stalled, a
// pipe no one writes to) never holds the window or the program's end for good:
//  - a work that holds what it reaches (WorkReach::OwnCopies: its inputs by value, its results in
//    objects it shares, the dialog reached only through platform::BoundedThread::WhileWaitedFor)
//    is given up a bound after its stop, and Run returns Stopped;
//  - a work that reaches its caller's objects is waited for while the window goes on, since its
//    caller's objects must outlive it; once the program ends and it is still held a bound after
//    its stop, the program ends there, without returning to code whose objects it still reaches.

#include "platform/BoundedThread.h"

#include <QObject>

#include <functional>
#include <optional>
#include <stop_token>

class CDlgProgress;

enum class JobOutcome { Completed, Stopped, Failed };

// What a job's work reaches besides its own locals.
enum class WorkReach {
    CallersObjects,  // objects of its caller, by reference: it is never given up
    OwnCopies,       // only what it holds itself: it may be given up once stopped
};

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
    JobOutcome Run(Work work, WorkReach reach = WorkReach::CallersObjects);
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
    // Waits for the work: bounded once it was stopped, as the header says.
    void WaitForWorker();
    // The stopped work did not end within the bound.
    void GiveUpHeldWorker();

    CDlgProgress& m_dialog;
    std::stop_source m_stop;
    platform::BoundedThread m_worker;
    WorkReach m_reach = WorkReach::CallersObjects;
    std::optional<JobOutcome> m_outcome;
    bool m_busy = false;
    bool m_dialogRunning = false;
    bool m_dialogRejected = false;
};
