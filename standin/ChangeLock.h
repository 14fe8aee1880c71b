#pragma once
// The lock that keeps changes and saves of a data folder apart from everything else: reads share
// it, a change or a save holds it alone. A change waiting for it stops new reads from coming in
// ahead of it, so a steady stream of reads never starves changes (a plain shared mutex may
// prefer readers). Usable with std::shared_lock and std::unique_lock.

#include <mutex>
#include <shared_mutex>

namespace standin {

class ChangeLock {
public:
    void lock()
    {
        std::lock_guard turn(m_turnstile);
        m_lock.lock();
    }
    void unlock() { m_lock.unlock(); }
    void lock_shared()
    {
        { std::lock_guard turn(m_turnstile); }
        m_lock.lock_shared();
    }
    void unlock_shared() { m_lock.unlock_shared(); }

private:
    std::mutex m_turnstile;  // held by a change from its wait until it has the lock
    std::shared_mutex m_lock;
};

}  // namespace standin
