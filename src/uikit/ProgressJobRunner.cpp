#include "uikit/ProgressJobRunner.h"

#include "foundation/WorkerFailure.h"
#include "platform/FreedMemory.h"
#include "platform/MessageBox.h"
#include "platform/PooledThreads.h"
#include "platform/QueuedCall.h"
#include "uikit/CDlgProgress.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QTimer>

#include <climits>
#include <exception>
#include <system_error>

namespace {
// How often the wait for a work looks whether it ended without a word or its bound passed.
constexpr int kEndLookMs = 100;
}  // namespace

ProgressJobRunner::ProgressJobRunner(CDlgProgress& dialog, QObject* parent) : QObject(parent), m_dialog(dialog) {}

ProgressJobRunner::~ProgressJobRunner()
{
    CancelAndWait();
}

JobOutcome ProgressJobRunner::Run(Work work, WorkReach reach)
{
    if (m_busy)
        return JobOutcome::Stopped;
    m_busy = true;
    m_reach = reach;
    m_outcome.reset();
    m_stop = std::stop_source();
    m_dialog.SetPos(0);  // nothing of an earlier job's position may end this one's dialog
    try {
        // The dialog is handed on as a reference taken here: a work given up on never reads this
        // runner to find it.
        m_worker = platform::BoundedThread([this, &dialog = m_dialog, work = std::move(work), token = m_stop.get_token()] {
            const JobOutcome outcome = CatchWorkerFailure(QStringLiteral("job"), [&] { return work(token, dialog); },
                                                          [](const QString&) { return JobOutcome::Failed; });
            try {
                // A work given up on reports to no one.
                platform::BoundedThread::WhileWaitedFor(
                    [this, outcome] { platform::PostQueued(this, [this, outcome] { OnWorkerFinished(outcome); }); });
            } catch (...) {
                LogWorkerFailure(QStringLiteral("job's report"));
            }
        });
    } catch (const std::system_error&) {
        // No thread for the job (memory or the user's threads run out): it is not done, and the
        // user is told so.
        LogWorkerFailure(QStringLiteral("job's start"));
        m_busy = false;
        platform::ShowMessage(OutOfMemoryText(), platform::MsgIconError);
        return JobOutcome::Failed;
    }
    m_dialogRunning = true;
    const int result = m_dialog.exec();
    m_dialogRunning = false;
    m_dialogRejected = result == QDialog::Rejected;
    // A dialog that ends rejected while the work still runs was cancelled.
    if (m_busy && result == QDialog::Rejected)
        m_stop.request_stop();
    WaitForWorker();
    // A job's pictures and documents were freed on its threads; without this the resident size
    // stays at the job's peak.
    platform::ReturnFreedMemory();
    return m_outcome.value_or(JobOutcome::Stopped);
}

void ProgressJobRunner::OnWorkerFinished(JobOutcome outcome)
{
    m_outcome = outcome;
    m_busy = false;
    if (m_dialogRunning && m_dialog.isVisible()) {
        if (outcome == JobOutcome::Completed)
            m_dialog.SetPos(INT_MAX);  // the dialog shows the top and closes as usual
        else
            m_dialog.CloseProgress();
    }
    emit workerFinished(outcome);
}

void ProgressJobRunner::WaitForWorker()
{
    if (m_busy) {
        QEventLoop loop;
        connect(this, &ProgressJobRunner::workerFinished, &loop, &QEventLoop::quit);
        // A work that could not post its end (memory run out) is found ended by this look; one
        // that holds what it reaches is not waited for longer than a bound after its stop.
        platform::StoppedWorkerWatch stopped;
        QTimer look;
        look.callOnTimeout(&loop, [&] {
            if (m_worker.Ended() || stopped.BoundPassed(m_reach == WorkReach::OwnCopies && m_stop.stop_requested()))
                loop.quit();
        });
        look.start(kEndLookMs);
        loop.exec();
    }
    if (m_busy && !m_worker.Ended()) {
        // Left while the work runs: given up on after its stop, or the program ends (its event
        // loops were all left), which stops the work too.
        m_stop.request_stop();
        if (!m_worker.JoinWithin()) {
            GiveUpHeldWorker();
            return;
        }
    }
    m_worker.JoinWithin();
    // Its end, posted as its last step, is taken now where this wait's loop did not take it.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    m_busy = false;
}

void ProgressJobRunner::GiveUpHeldWorker()
{
    if (m_reach == WorkReach::CallersObjects) {
        // Returning would free what the work still reaches: the program ends here instead.
        qWarning("a stopped job is held in a system call: the program ends without waiting for it");
        platform::EndWithoutWaitingForThePool(0);
    }
    // Its report never comes: the job ended as stopped.
    m_busy = false;
}

void ProgressJobRunner::CancelAndWait()
{
    if (!m_busy && !m_worker.Joinable())
        return;
    m_stop.request_stop();
    if (m_dialogRunning)
        m_dialog.CloseProgress();
    WaitForWorker();
}
