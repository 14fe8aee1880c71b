#pragma once
// SANE backends built on sanei_thread read the device on a thread of their own and stop it with
// an asynchronous pthread_cancel: from sane_cancel, and from the sane_read that hands over a
// frame's last bytes. A thread cancelled inside malloc or free dies holding the allocator's lock,
// blocks on that lock again while it exits, and the backend then waits for it forever.
//
// This watch finds the threads a backend call started and waits, within a bound, until none of
// them can be inside the C library: each has ended, or sleeps in a system call that holds no
// library lock (a pipe read or write, a sleep, a poll). Only then may the backend cancel them.

#include <chrono>
#include <vector>

class BackendThreadWatch {
public:
    // Runs the call and remembers the threads it started. New threads carry the name of the
    // thread that created them, which keeps threads other code starts meanwhile out.
    template <class Call>
    auto Track(Call&& call)
    {
        const std::vector<int> before = ThreadsNamedLikeThisOne();
        auto result = call();
        RememberNewThreads(before);
        return result;
    }

    // True once every remembered thread has ended or sleeps in such a system call; false when
    // the bound ran out first (or /proc cannot tell). Threads that ended are forgotten.
    bool WaitUntilQuiet(std::chrono::milliseconds bound);
    void Forget() { m_threads.clear(); }
    bool Empty() const { return m_threads.empty(); }

private:
    static std::vector<int> ThreadsNamedLikeThisOne();
    void RememberNewThreads(const std::vector<int>& before);

    std::vector<int> m_threads;
};
