#include "platform/PooledThreads.h"

#include <QSemaphore>
#include <QThreadPool>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace platform {

namespace {
// How long the start waits for the pool's threads: they start in microseconds; past this the
// ones missing never came (no memory or threads left for them).
constexpr int kStartWaitMs = 10'000;
}  // namespace

PooledThreadsStarted StartPooledThreads()
{
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    const int wanted = pool->maxThreadCount();
    // Each piece of work holds its thread until all have begun, so the pool must create a thread
    // for every one of them; the semaphores outlive a piece that never ran.
    auto begun = std::make_shared<QSemaphore>();
    auto released = std::make_shared<QSemaphore>();
    for (int i = 0; i < wanted; ++i) {
        pool->start([begun, released] {
            begun->release();
            released->acquire();
        });
    }
    int started = 0;
    while (started < wanted && begun->tryAcquire(1, started == 0 ? kStartWaitMs : kStartWaitMs / 10))
        ++started;
    released->release(wanted);
    if (started == wanted)
        return PooledThreadsStarted::All;
    // The limit stays: the threads that never came count against it as busy for good, which
    // leaves exactly the running ones to hand pieces to, and none to create.
    qWarning("only %d of the %d pooled threads could be started", started, wanted);
    return started == 0 ? PooledThreadsStarted::None : PooledThreadsStarted::Some;
}

[[noreturn]] void EndWithoutWaitingForThePool(int status)
{
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace platform
