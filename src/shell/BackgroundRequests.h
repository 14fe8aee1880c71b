#pragma once
// One worker thread for a window's periodic service requests (badge polls, on-line probe), so
// the GUI thread never waits on the network for them. Work runs on the worker in the order it
// was posted; each result comes back to the receiver on the receiver's thread. Destroying the
// object lets the running request finish and drops the ones still waiting.

#include <QObject>
#include <QPointer>
#include <QThread>
#include <functional>
#include <memory>

class BackgroundRequests
{
public:
    BackgroundRequests();
    ~BackgroundRequests();
    BackgroundRequests(const BackgroundRequests&) = delete;
    BackgroundRequests& operator=(const BackgroundRequests&) = delete;

    // Runs work on the worker, then done(result) on the receiver's thread while it still exists.
    template <class Result>
    void post(std::function<Result()> work, QObject* receiver, std::function<void(Result)> done)
    {
        QPointer<QObject> guard(receiver);
        postRaw([work = std::move(work), guard, done = std::move(done)]() {
            Result result = work();
            QObject* target = guard.data();
            if (!target)
                return;
            QMetaObject::invokeMethod(
                target, [guard, done, result]() {
                    if (guard)
                        done(result);
                },
                Qt::QueuedConnection);
        });
    }

private:
    void postRaw(std::function<void()> task);

    QThread m_thread;
    std::unique_ptr<QObject> m_context;  // lives in m_thread
};
