#include "uikit/ProgressJobRunner.h"

#include "foundation/WorkerFailure.h"
#include "platform/FreedMemory.h"
#include "platform/MessageBox.h"
#include "platform/QueuedCall.h"
#include "uikit/CDlgProgress.h"

#include <QDialog>
#include <QEventLoop>

#include <climits>
#include <exception>
#include <system_error>

ProgressJobRunner::ProgressJobRunner(CDlgProgress& dialog, QObject* parent) : QObject(parent), m_dialog(dialog) {}

ProgressJobRunner::~ProgressJobRunner()
{
    CancelAndWait();
}

JobOutcome ProgressJobRunner::Run(Work work)
{
    if (m_busy)
        return JobOutcome::Stopped;
    m_busy = true;
    m_outcome.reset();
    m_stop = std::stop_source();
    m_dialog.SetPos(0);  // nothing of an earlier job's position may end this one's dialog
    try {
        m_worker = std::thread([this, work = std::move(work), token = m_stop.get_token()] {
            const JobOutcome outcome = CatchWorkerFailure(QStringLiteral("job"), [&] { return work(token, m_dialog); },
                                                          [](const QString&) { return JobOutcome::Failed; });
            try {
                platform::PostQueued(this, [this, outcome] { OnWorkerFinished(outcome); });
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
        loop.exec();
    }
    if (m_worker.joinable())
        m_worker.join();
}

void ProgressJobRunner::CancelAndWait()
{
    if (!m_busy && !m_worker.joinable())
        return;
    m_stop.request_stop();
    if (m_dialogRunning)
        m_dialog.CloseProgress();
    WaitForWorker();
}
