#pragma once
// One worker thread for a window's periodic service requests (badge polls, on-line probe), so
// the GUI thread never waits on the network for them. Work runs on the worker in the order it
// was posted, under the object's stop token (its transfers stop with it); each result comes back
// to the receiver on the receiver's thread. Destroying the object stops the running request at
// once, drops the ones still waiting and joins the worker within a bound.

#include "platform/QueuedCall.h"

#include <QObject>
#include <QPointer>
#include <QThread>
#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>

class BackgroundRequests
{
public:
    // How long the destructor waits for the worker before it leaves it to end on its own.
    static constexpr std::chrono::milliseconds kJoinBound{2000};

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
            platform::PostQueued(target, [guard, done, result]() {
                if (guard)
                    done(result);
            });
        });
    }

    // Stops the running request and every later one; results of stopped work still arrive.
    void stop() { m_stop.request_stop(); }

private:
    void postRaw(std::function<void()> task);

    std::stop_source m_stop;
    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<QObject> m_context;  // lives in m_thread
};
