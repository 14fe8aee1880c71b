// An exception that leaves an event's handler stops at the event: the user is told, and the
// program goes on with its next event. It passed through the event loop and ended the program
// with std::terminate, unsaved work gone without a word.

#include "support/TestPaths.h"
#include "support/Waits.h"

#include <QProcess>

#include <gtest/gtest.h>

TEST(CaughtEvents, AHandlerThatThrowsIsToldAsOutOfMemoryAndTheProgramGoesOn)
{
    QProcess probe;
    probe.start(testpaths::BinDir() + QStringLiteral("/caught_events_probe"), {});
    ASSERT_TRUE(probe.waitForStarted());
    const bool ended = probe.waitForFinished(testsupport::kPatientMs);
    if (!ended)
        probe.kill(), probe.waitForFinished();
    const QString said = QString::fromUtf8(probe.readAllStandardOutput());
    EXPECT_TRUE(ended);
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit) << probe.readAllStandardError().right(1000).constData();
    EXPECT_EQ(probe.exitCode(), 0);
    EXPECT_EQ(said, QStringLiteral("told: 内存不足\ntold: 内存不足\nended\n")) << said.toStdString();
}
