#pragma once
// One core of the machine shared with a busy loop, as on a machine crowded with other work: a
// run of this test executable pinned to that core gets at most half of it, however idle the
// other cores are, and so do the helpers it starts. One busy loop serves every run of a test
// process; it ends with the process.

#include "support/Waits.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <csignal>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

class CrowdedCore {
public:
    // The core shared by every run of this process, its busy loop started at the first call.
    static CrowdedCore& Shared()
    {
        static CrowdedCore core;
        return core;
    }

    int Core() const { return m_core; }
    bool Crowded() const { return m_hog > 0; }

    struct Run {
        bool ended = false;   // within kPatientMs
        bool normal = false;  // ended of itself, status 0
        QByteArray out, err;
    };
    // This test executable run with the gtest filter and the variables added, pinned to the core.
    Run RunPinned(const QString& filter, const QProcessEnvironment& added) const
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(added);
        child.setProcessEnvironment(environment);
        const int core = m_core;
        child.setChildProcessModifier([core] { PinTo(core); });
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
        Run run;
        if (!child.waitForStarted())
            return run;
        run.ended = child.waitForFinished(kPatientMs);
        if (!run.ended) {
            child.kill();
            child.waitForFinished();
        }
        run.normal = run.ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
        run.out = child.readAllStandardOutput();
        run.err = child.readAllStandardError();
        return run;
    }

    ~CrowdedCore()
    {
        if (m_hog > 0) {
            ::kill(m_hog, SIGKILL);
            ::waitpid(m_hog, nullptr, 0);
        }
    }
    CrowdedCore(const CrowdedCore&) = delete;
    CrowdedCore& operator=(const CrowdedCore&) = delete;

private:
    CrowdedCore()
    {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0)
            for (int cpu = CPU_SETSIZE - 1; cpu >= 0 && m_core < 0; --cpu)
                if (CPU_ISSET(cpu, &allowed))
                    m_core = cpu;
        if (m_core < 0)
            m_core = 0;
        // A child that only spins: it calls nothing that a fork of a threaded process may not.
        m_hog = ::fork();
        if (m_hog == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            PinTo(m_core);
            volatile unsigned long turns = 0;
            for (;;)
                turns = turns + 1;
        }
    }

    static void PinTo(int core)
    {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(core, &one);
        ::sched_setaffinity(0, sizeof one, &one);
    }

    int m_core = -1;
    pid_t m_hog = -1;
};

}  // namespace testsupport
