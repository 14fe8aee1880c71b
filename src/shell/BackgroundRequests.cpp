#include "shell/BackgroundRequests.h"

BackgroundRequests::BackgroundRequests()
    : m_context(std::make_unique<QObject>())
{
    m_thread.setObjectName(QStringLiteral("shell-background-requests"));
    m_context->moveToThread(&m_thread);
    m_thread.start();
}

BackgroundRequests::~BackgroundRequests()
{
    m_thread.quit();
    m_thread.wait();
    // The context object was moved to the finished thread; deleting it here is safe now.
    m_context.reset();
}

void BackgroundRequests::postRaw(std::function<void()> task)
{
    QMetaObject::invokeMethod(m_context.get(), std::move(task), Qt::QueuedConnection);
}
