#pragma once
// A page helper of this process at work on a page, and a watch that it goes: tests of a stop
// that must end a helper's work at once, however long its page would draw.

#include "support/OpenEndedPdfPages.h"
#include "support/Waits.h"

#include <QFile>
#include <QTest>

#include <chrono>
#include <csignal>
#include <thread>

#include <sys/types.h>
#include <unistd.h>

namespace testsupport {

// The CPU seconds a process of this machine has used; -1 when it is gone.
inline double CpuSecondsOf(int pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // utime and stime, fields 14 and 15 of the line, in clock ticks.
    if (fields.size() < 13)
        return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(::sysconf(_SC_CLK_TCK));
}

// Runs the event loop until a page helper of this process has drawn for a while (so it is inside
// a page, not at its start); its pid, 0 when none did within kPatientMs.
inline int BusyPageHelper(double cpuSeconds = 0.3)
{
    int busy = 0;
    WaitUntil([&] {
        for (int pid : PageHelpers())
            if (CpuSecondsOf(pid) >= cpuSeconds)
                busy = pid;
        return busy != 0;
    });
    return busy;
}

// Watches a helper, from the moment the program is asked to stop its work, on a thread of its
// own until it is gone, for at most kPatientMs; past that the watch kills it, so that a program
// that waits for it fails the test instead of hanging it. The CPU time the helper used after the
// stop tells a helper killed at once (next to none) from one that went on to finish its page.
class HelperGoneWatch {
public:
    explicit HelperGoneWatch(int pid)
        : m_cpuAtStart(CpuSecondsOf(pid))
        , m_cpuLast(m_cpuAtStart)
        , m_watch([this, pid] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatientMs);
            while (std::chrono::steady_clock::now() < until) {
                const double cpu = CpuSecondsOf(pid);
                // Gone once the program reaped it (its /proc entry goes with the reaping).
                if (cpu < 0) {
                    m_goneByItself = true;
                    return;
                }
                m_cpuLast = cpu;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            ::kill(pid, SIGKILL);
        })
    {
    }
    ~HelperGoneWatch()
    {
        if (m_watch.joinable())
            m_watch.join();
    }
    HelperGoneWatch(const HelperGoneWatch&) = delete;
    HelperGoneWatch& operator=(const HelperGoneWatch&) = delete;

    // Waits for the watch's end: true when the program ended the helper within kPatientMs.
    bool GoneByItself()
    {
        if (m_watch.joinable())
            m_watch.join();
        return m_goneByItself;
    }
    // The CPU seconds the helper had used when the watch began, and used after that until it was
    // last seen (once GoneByItself returned).
    double CpuAtStart() const { return m_cpuAtStart; }
    double CpuAfterStart() const { return m_cpuLast - m_cpuAtStart; }

private:
    double m_cpuAtStart;
    double m_cpuLast;
    bool m_goneByItself = false;
    std::thread m_watch;
};

}  // namespace testsupport
