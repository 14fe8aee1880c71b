#include "shell/WaitingDialogRun.h"

#include "platform/QueuedCall.h"
#include "shell/ForegroundJobs.h"
#include "uikit/CDlgWaitingImg.h"
#include "webservice/CurlExchange.h"

#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <exception>
#include <thread>

namespace {
// How often the wait for a stopped worker looks whether it ended without a word.
constexpr int kEndLookMs = 200;
}  // namespace

void WaitingDialogRun::RunErased(const std::function<void(const CDlgWaitingImg&)>& work)
{
    std::atomic<bool> finished{false};
    QEventLoop workerEnded;
    // The session's end stops the run like ESC does.
    const ForegroundJobs::Job job;
    std::stop_source stop;
    const std::stop_callback forward(job.token(), [&stop] { stop.request_stop(); });
    m_dialog.SetWaitResult(1);
    std::exception_ptr failed;
    std::jthread worker([&, token = stop.get_token()] {
        // The work's exception is thrown again on the calling thread once the dialog closed, as if
        // it had done the work itself: never out of the worker.
        try {
            const webservice::TransferStopScope lent(token);
            work(m_dialog);
        } catch (...) {
            failed = std::current_exception();
        }
        finished = true;
        try {
            m_dialog.SetWaiting(0);
            platform::PostQueued(&workerEnded, [&workerEnded] { workerEnded.quit(); });
        } catch (...) {
            // No memory left to post the end: the looks below find it themselves.
        }
    });
    // Set once the worker runs: a worker that cannot start throws std::system_error from here.
    m_stop = &stop;
    // A worker that could not tell the dialog it is done is found done by this look.
    QTimer endLook;
    endLook.callOnTimeout(&workerEnded, [this, &finished, &workerEnded] {
        if (!finished)
            return;
        if (m_dialog.isVisible())
            m_dialog.accept();
        workerEnded.quit();
    });
    endLook.start(kEndLookMs);
    m_dialog.exec();
    if (!finished) {
        // ESC: what the transfer in flight would bring is dropped anyway, so it ends now.
        stop.request_stop();
        if (!finished)
            workerEnded.exec(QEventLoop::ExcludeUserInputEvents);
    }
    worker.join();
    m_stop = nullptr;
    if (failed)
        std::rethrow_exception(failed);
}

void WaitingDialogRun::Stop()
{
    if (!m_stop)
        return;
    m_stop->request_stop();
    m_dialog.SetWaitResult(0);
    m_dialog.reject();
}
