#include "uikit/GuiThreadCall.h"

#include "platform/QueuedCall.h"
#include "webservice/CurlExchange.h"

#include <QCoreApplication>
#include <QThread>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace uikit {

namespace {

// What the waiting worker and the GUI thread know of one posted call.
struct Handover {
    enum class State { Posted, Running, Done, Abandoned };
    std::mutex mutex;
    std::condition_variable changed;
    State state = State::Posted;
};

}  // namespace

bool CallOnGuiThread(const std::function<void()>& call)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        call();
        return true;
    }
    const std::stop_token stop = webservice::TransferStopScope::Current();
    auto handover = std::make_shared<Handover>();
    platform::PostQueued(app, [handover, &call] {
        {
            std::lock_guard lock(handover->mutex);
            if (handover->state == Handover::State::Abandoned)
                return;  // the worker gave up; call refers to its stack no more
            handover->state = Handover::State::Running;
        }
        call();
        {
            std::lock_guard lock(handover->mutex);
            handover->state = Handover::State::Done;
        }
        handover->changed.notify_all();
    });

    const std::stop_callback wake(stop, [handover] {
        std::lock_guard lock(handover->mutex);
        handover->changed.notify_all();
    });
    std::unique_lock lock(handover->mutex);
    // A call the GUI thread has begun is waited for: it uses the caller's references.
    handover->changed.wait(lock, [&] {
        return handover->state == Handover::State::Done
            || (handover->state == Handover::State::Posted && stop.stop_requested());
    });
    if (handover->state == Handover::State::Done)
        return true;
    handover->state = Handover::State::Abandoned;
    return false;
}

}  // namespace uikit
