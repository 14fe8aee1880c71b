#include "shell/WaitingDialogRun.h"

#include "platform/QueuedCall.h"
#include "shell/ForegroundJobs.h"
#include "uikit/CDlgWaitingImg.h"
#include "webservice/CurlExchange.h"

#include <QEventLoop>

#include <atomic>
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
    std::jthread worker([&, token = stop.get_token()] {
        const webservice::TransferStopScope lent(token);
        work(m_dialog);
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
}

void WaitingDialogRun::Stop()
{
    if (!m_stop)
        return;
    m_stop->request_stop();
    m_dialog.SetWaitResult(0);
    m_dialog.reject();
}
