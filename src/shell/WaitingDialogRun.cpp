#include "shell/WaitingDialogRun.h"

#include "platform/QueuedCall.h"
#include "shell/ForegroundJobs.h"
#include "uikit/CDlgWaitingImg.h"
#include "webservice/CurlExchange.h"

#include <QEventLoop>

#include <atomic>
#include <exception>
#include <thread>

void WaitingDialogRun::RunErased(const std::function<void(const CDlgWaitingImg&)>& work)
{
    std::atomic<bool> finished{false};
    QEventLoop workerEnded;
    // The session's end stops the run like ESC does.
    const ForegroundJobs::Job job;
    std::stop_source stop;
    const std::stop_callback forward(job.token(), [&stop] { stop.request_stop(); });
    m_stop = &stop;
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
        m_dialog.SetWaiting(0);
        platform::PostQueued(&workerEnded, [&workerEnded] { workerEnded.quit(); });
    });
    m_dialog.exec();
    if (!finished) {
        // ESC: what the transfer in flight would bring is dropped anyway, so it ends now.
        stop.request_stop();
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
