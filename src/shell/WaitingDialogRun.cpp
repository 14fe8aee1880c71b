#include "shell/WaitingDialogRun.h"

#include "platform/BoundedThread.h"
#include "platform/QueuedCall.h"
#include "shell/ForegroundJobs.h"
#include "uikit/CDlgWaitingImg.h"
#include "webservice/CurlExchange.h"

#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <exception>

namespace {
// How often the wait for a stopped worker looks whether it ended without a word.
constexpr int kEndLookMs = 200;
}  // namespace

bool WaitingDialogRun::RunErased(std::function<void(const std::stop_token&)> work)
{
    // What the worker brings: shared with it, as a worker given up on outlives this call.
    struct Outcome {
        std::atomic<bool> finished{false};
        std::exception_ptr failed;
    };
    const auto outcome = std::make_shared<Outcome>();
    QEventLoop workerEnded;
    // The session's end stops the run like ESC does.
    const ForegroundJobs::Job job;
    std::stop_source stop;
    const std::stop_callback forward(job.token(), [&stop] { stop.request_stop(); });
    m_dialog.SetWaitResult(1);
    platform::BoundedThread worker([outcome, work = std::move(work), token = stop.get_token(), &dialog = m_dialog, &workerEnded] {
        // The work's exception is thrown again on the calling thread once the dialog closed, as if
        // it had done the work itself: never out of the worker.
        try {
            const webservice::TransferStopScope lent(token);
            work(token);
        } catch (...) {
            outcome->failed = std::current_exception();
        }
        outcome->finished = true;
        try {
            // A worker given up on tells no one.
            platform::BoundedThread::WhileWaitedFor([&] {
                dialog.SetWaiting(0);
                platform::PostQueued(&workerEnded, [&workerEnded] { workerEnded.quit(); });
            });
        } catch (...) {
            // No memory left to post the end: the looks below find it themselves.
        }
    });
    // Set once the worker runs: a worker that cannot start throws std::system_error from here.
    m_stop = &stop;
    // A worker that could not tell the dialog it is done is found done by this look; a stopped
    // one that does not end soon is held in a system call that may never return, and the wait
    // ends all the same.
    platform::StoppedWorkerWatch stopped;
    QTimer endLook;
    endLook.callOnTimeout(&workerEnded, [&] {
        if (outcome->finished) {
            if (m_dialog.isVisible())
                m_dialog.accept();
            workerEnded.quit();
        } else if (stopped.BoundPassed(stop.stop_requested())) {
            workerEnded.quit();
        }
    });
    endLook.start(kEndLookMs);
    m_dialog.exec();
    if (!outcome->finished) {
        // ESC: what the transfer in flight would bring is dropped anyway, so it ends now.
        stop.request_stop();
        if (!outcome->finished)
            workerEnded.exec(QEventLoop::ExcludeUserInputEvents);
    }
    m_stop = nullptr;
    if (!worker.JoinWithin())
        return false;
    if (outcome->failed)
        std::rethrow_exception(outcome->failed);
    return true;
}

void WaitingDialogRun::Stop()
{
    if (!m_stop)
        return;
    m_stop->request_stop();
    m_dialog.SetWaitResult(0);
    m_dialog.reject();
}
