#pragma once
// While this lives, no new thread of the process can start: every thread made without a stack
// size of its own (std::thread, QThread, the pools') asks for a stack no machine has, and the C
// library's pthread_create fails with EAGAIN, as it does where memory or the user's threads ran
// out. Threads started before run on.

#include <pthread.h>

#include <cstddef>

namespace testsupport {

class ThreadsCannotStart {
public:
    ThreadsCannotStart()
    {
        pthread_attr_t current;
        if (pthread_getattr_default_np(&current) == 0) {
            pthread_attr_getstacksize(&current, &m_stackSize);
            pthread_attr_destroy(&current);
        }
        pthread_attr_t huge;
        pthread_attr_init(&huge);
        pthread_attr_setstacksize(&huge, std::size_t(1) << 46);
        m_set = pthread_setattr_default_np(&huge) == 0;
        pthread_attr_destroy(&huge);
    }
    ~ThreadsCannotStart()
    {
        pthread_attr_t usual;
        pthread_attr_init(&usual);
        if (m_stackSize > 0)
            pthread_attr_setstacksize(&usual, m_stackSize);
        pthread_setattr_default_np(&usual);
        pthread_attr_destroy(&usual);
    }
    ThreadsCannotStart(const ThreadsCannotStart&) = delete;
    ThreadsCannotStart& operator=(const ThreadsCannotStart&) = delete;

    bool set() const { return m_set; }

private:
    std::size_t m_stackSize = 0;
    bool m_set = false;
};

}  // namespace testsupport
