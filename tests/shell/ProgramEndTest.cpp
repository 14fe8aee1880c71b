// The program ends however many of Qt's pooled threads it could start. Started short of memory,
// with not one pooled thread to be had, it finds another copy of itself running and ends at
// once: it waited at its end, for ever, for the pooled work handed to threads that never came.

#include "shell/SingleInstanceLock.h"
#include "support/SanitizedBuild.h"
#include "support/TestPaths.h"
#include "support/Waits.h"

#include <QFileInfo>
#include <QLockFile>
#include <QProcess>

#include <sys/resource.h>

#include <gtest/gtest.h>

namespace {

TEST(ProgramEnd, AProgramThatCouldNotStartItsPooledThreadsStillEnds)
{
#ifdef TALVORIUM_SANITIZED
    GTEST_SKIP() << "a sanitizer's shadow memory takes more address space than any limit leaves";
#endif
    const QString program = testpaths::BinDir() + QStringLiteral("/talvorium");
    if (!QFileInfo::exists(program))
        GTEST_SKIP() << "the program is not built";
    QLockFile running(SingleInstanceLock::LockFilePath());
    ASSERT_TRUE(running.tryLock(0)) << "the instance lock is free for the test to hold";

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.setChildProcessModifier([] {
        // A new thread takes the stack limit the process started with as its stack's size
        // (pthread_create(3)): larger than all the address space the program may map, no thread
        // can start, while the program itself starts well within it.
        const rlimit stack{rlim_t(64) << 30, rlim_t(64) << 30};
        const rlimit space{rlim_t(16) << 30, rlim_t(16) << 30};
        ::setrlimit(RLIMIT_STACK, &stack);
        ::setrlimit(RLIMIT_AS, &space);
    });
    child.start(program, {});
    ASSERT_TRUE(child.waitForStarted(testsupport::kPatientMs));
    const bool ended = child.waitForFinished(testsupport::kPatientMs);
    if (!ended) {
        child.kill();
        child.waitForFinished(testsupport::kPatientMs);
    }
    const QByteArray errors = child.readAllStandardError();
    EXPECT_TRUE(errors.contains("pooled threads could be started")) << "the start was short of threads: " << errors.right(2000).constData();
    EXPECT_TRUE(errors.contains("Talvorium already runs")) << errors.right(2000).constData();
    EXPECT_TRUE(ended) << "the program did not end";
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
}

}  // namespace
