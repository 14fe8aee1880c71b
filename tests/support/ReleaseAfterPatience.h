#pragma once
// A way out for a test of a wait that must not hold: past the suite's bound (kPatientMs) the
// release runs on a thread of its own (a pipe written to, a stalled share cut off), which lets go
// of whatever the code under test still waits in, so the test ends and reports instead of hanging.
// Finish() ends the watch and says whether the release had to run.

#include "support/Waits.h"

#include <QFile>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace testsupport {

// A release for pipes picked as files: each is opened for writing, which lets out a reader held
// in its opening; whether one was held.
inline bool PipesWrittenTo(const QStringList& pipes)
{
    bool held = false;
    for (const QString& pipe : pipes) {
        const int end = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        held = held || end >= 0;
        if (end >= 0)
            ::close(end);
    }
    return held;
}

class ReleaseAfterPatience {
public:
    // release returns whether it let go of something that was held.
    explicit ReleaseAfterPatience(std::function<bool()> release)
        : m_thread([this, release = std::move(release)] {
              std::unique_lock lock(m_mutex);
              if (!m_finished.wait_for(lock, std::chrono::milliseconds(kPatientMs), [this] { return m_done; }))
                  m_released = release();
          })
    {
    }
    ~ReleaseAfterPatience() { Finish(); }
    ReleaseAfterPatience(const ReleaseAfterPatience&) = delete;
    ReleaseAfterPatience& operator=(const ReleaseAfterPatience&) = delete;

    // True when the release ran and let go of something held.
    bool Finish()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_finished.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        return m_released;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_finished;
    bool m_done = false;
    bool m_released = false;
    std::thread m_thread;
};

}  // namespace testsupport
