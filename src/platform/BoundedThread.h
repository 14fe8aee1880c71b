#pragma once
// A worker thread the GUI thread waits for only so long. A stopped worker normally ends at once,
// but one inside a system call that never returns (a file on a network share that stalled, a
// driver) would hold a join, and with it the window or the program's end, for ever. Past the
// bound the thread is given up: left running on its own, its result dropped. From then on it
// may reach nothing its owner keeps: what it still does to the owner's objects (a post to a
// window, a progress it tells) goes through WhileWaitedFor, which runs only while it has not
// been given up, under a lock the giving up takes.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace platform {

class BoundedThread {
public:
    // How long a window waits for a stopped worker before it gives it up: a worker that hears its
    // stop ends in milliseconds.
    static constexpr std::chrono::milliseconds kStoppedWorkerBound{500};

    BoundedThread() = default;
    // Starts body on a thread of its own. Throws std::system_error when no thread can be started
    // (memory or the user's threads run out).
    explicit BoundedThread(std::function<void()> body);
    // Waits the bound for a thread still running, then gives it up.
    ~BoundedThread();
    BoundedThread(BoundedThread&&) noexcept = default;
    BoundedThread& operator=(BoundedThread&& other) noexcept;
    BoundedThread(const BoundedThread&) = delete;
    BoundedThread& operator=(const BoundedThread&) = delete;

    bool Joinable() const { return m_thread.joinable(); }
    // Whether the body returned.
    bool Ended() const;
    // Waits at most bound for the body's return; whether it returned. Gives nothing up.
    bool WaitEnded(std::chrono::milliseconds bound) const;
    // Waits at most bound for the body's end: true once it ended and the thread was joined;
    // false when it was given up instead (it runs on, reaching nothing of its owner).
    bool JoinWithin(std::chrono::milliseconds bound = kStoppedWorkerBound);

    // On a BoundedThread's body (or a thread it lent its link to): runs call unless the thread was
    // given up, holding off the giving up meanwhile; false when it was given up. call must not
    // wait for the GUI thread. On any other thread it simply runs call.
    static bool WhileWaitedFor(const std::function<void()>& call);

    // Threads given up on that still run: the program ends without its static objects'
    // destructors while any does, since it may wake up inside them.
    static int GivenUpStillRunning();

    struct State;

private:
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

// For a wait that looks at its worker now and then (a window's event loop): whether the worker
// was stopped for longer than BoundedThread::kStoppedWorkerBound, counted from the first look
// that found it stopped. Such a worker is given up.
class StoppedWorkerWatch {
public:
    bool BoundPassed(bool stopped);

private:
    std::optional<std::chrono::steady_clock::time_point> m_stoppedSince;
};

}  // namespace platform
