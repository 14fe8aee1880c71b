#include "shell/BackgroundRequests.h"

#include "foundation/WorkerFailure.h"
#include "platform/QueuedCall.h"
#include "webservice/CurlExchange.h"

#include <QDeadlineTimer>
#include <QtGlobal>

BackgroundRequests::BackgroundRequests()
    : m_thread(std::make_unique<QThread>())
    , m_context(std::make_unique<QObject>())
{
    m_thread->setObjectName(QStringLiteral("shell-background-requests"));
    m_context->moveToThread(m_thread.get());
    m_thread->start();
}

BackgroundRequests::~BackgroundRequests()
{
    m_stop.request_stop();
    m_thread->quit();
    if (!m_thread->wait(QDeadlineTimer(qint64(kJoinBound.count())))) {
        // Something on the worker ignores the stop. Waiting longer could hang the window's
        // close, and a running thread must not be destroyed: it is left to finish on its own.
        qWarning("background requests: the worker did not stop within %lld ms; left running",
                 static_cast<long long>(kJoinBound.count()));
        (void)m_context.release();
        (void)m_thread.release();
        return;
    }
    // The context object was moved to the finished thread; deleting it here is safe now.
    m_context.reset();
}

void BackgroundRequests::postRaw(std::function<void()> task)
{
    platform::PostQueued(m_context.get(), [task = std::move(task), stop = m_stop.get_token()] {
        // A request that fails by an exception gives no result this time; the worker goes on
        // with the next.
        try {
            const webservice::TransferStopScope lent(stop);
            task();
        } catch (...) {
            LogWorkerFailure(QStringLiteral("background request"));
        }
    });
}
