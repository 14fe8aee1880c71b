/*
 * Runs a body on its own thread and lets the owner stop waiting for it after a bound. Owner and
 * thread share one State, whose mutex decides between two endings: the body is marked returned and
 * the thread joined, or the thread is marked given up and detached. A thread-local pointer lets a
 * static call made deep inside the body find that State.
 */
#include "platform/BoundedThread.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace platform {

struct BoundedThread::State {
    std::mutex mutex;
    std::condition_variable ended;
    bool bodyReturned = false;
    bool givenUp = false;
};

namespace {

std::atomic<int> g_givenUpRunning{0};
thread_local BoundedThread::State* t_state = nullptr;

}  // namespace

BoundedThread::BoundedThread(std::function<void()> body) : m_state(std::make_shared<State>())
{
    // The lambda's own shared_ptr keeps State alive after a detach, when the owner's copy may be
    // gone; t_state relies on it.
    m_thread = std::thread([state = m_state, body = std::move(body)] {
        t_state = state.get();
        try {
            body();
        } catch (...) {
            // The body reports its own failures; nothing leaves the thread.
        }
        t_state = nullptr;
        const std::lock_guard lock(state->mutex);
        state->bodyReturned = true;
        if (state->givenUp)
            --g_givenUpRunning;
        state->ended.notify_all();
    });
}

BoundedThread::~BoundedThread()
{
    if (Joinable())
        JoinWithin();
}

BoundedThread& BoundedThread::operator=(BoundedThread&& other) noexcept
{
    // Assigning to a joinable std::thread terminates the program, so the old one is joined or
    // given up first.
    if (this != &other) {
        if (Joinable())
            JoinWithin();
        m_state = std::move(other.m_state);
        m_thread = std::move(other.m_thread);
    }
    return *this;
}

bool BoundedThread::Ended() const
{
    if (!m_state)
        return true;
    const std::lock_guard lock(m_state->mutex);
    return m_state->bodyReturned;
}

bool BoundedThread::WaitEnded(std::chrono::milliseconds bound) const
{
    if (!m_state)
        return true;
    std::unique_lock lock(m_state->mutex);
    return m_state->ended.wait_for(lock, bound, [this] { return m_state->bodyReturned; });
}

bool BoundedThread::JoinWithin(std::chrono::milliseconds bound)
{
    if (!m_thread.joinable())
        return true;
    {
        std::unique_lock lock(m_state->mutex);
        if (!m_state->ended.wait_for(lock, bound, [this] { return m_state->bodyReturned; })) {
            // Flag and count change under the mutex the thread takes on return, so its decrement
            // always follows this increment.
            m_state->givenUp = true;
            ++g_givenUpRunning;
            lock.unlock();
            m_thread.detach();
            return false;
        }
    }
    m_thread.join();
    return true;
}

bool BoundedThread::WhileWaitedFor(const std::function<void()>& call)
{
    State* state = t_state;
    if (!state) {
        call();
        return true;
    }
    // Held throughout call, so a nested WhileWaitedFor inside call would deadlock on this
    // non-recursive mutex.
    const std::lock_guard lock(state->mutex);
    if (state->givenUp)
        return false;
    call();
    return true;
}

int BoundedThread::GivenUpStillRunning()
{
    return g_givenUpRunning.load();
}

bool StoppedWorkerWatch::BoundPassed(bool stopped)
{
    if (!stopped)
        return false;
    const auto now = std::chrono::steady_clock::now();
    // The first stopped look starts the count and yields false: 0 ms is below 500 ms.
    if (!m_stoppedSince)
        m_stoppedSince = now;
    return now - *m_stoppedSince >= BoundedThread::kStoppedWorkerBound;
}

}  // namespace platform
