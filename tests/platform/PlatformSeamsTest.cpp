/*
 * Tries the replaceable points through which the program shows messages, picks and opens files,
 * asks for the network state and reads the time. A test puts a scoped replacement on the stack,
 * calls the ordinary platform function and looks at the answer or at what was recorded. The
 * replacement is not passed to the call, so its lifetime decides what the call reaches; several
 * tests leave its block to see the usual behaviour return. The last test checks that the home,
 * data and temporary folders lie under the tests' own root.
 */
#include "platform/Clock.h"
#include "platform/FileOpener.h"
#include "platform/FilePicker.h"
#include "platform/MessageBox.h"
#include "platform/NetworkProbe.h"
#include "support/ScopedResponders.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <thread>

TEST(PlatformSeams, MessageResponderRecordsAndAnswersFromAnyThread)
{
    testsupport::ScopedMessageResponder responder;
    // One answer is queued for two messages: the first takes it, and the second, with the default
    // button, gets AnswerOk.
    responder.queueAnswer(platform::AnswerYes);
    int answer = 0;
    std::thread worker([&] { answer = platform::ShowMessage(QStringLiteral("删除?"), platform::MsgYesNo); });
    // The join comes before answer is read, so the worker's write to it is complete and the order
    // of the two messages is fixed.
    worker.join();
    EXPECT_EQ(answer, platform::AnswerYes);
    EXPECT_EQ(platform::ShowMessage(QStringLiteral("完成")), platform::AnswerOk);
    ASSERT_EQ(responder.count(), 2);
    EXPECT_EQ(responder.requests()[0].caption, QStringLiteral("Talvorium"));
    EXPECT_EQ(responder.texts(), (QStringList{QStringLiteral("删除?"), QStringLiteral("完成")}));
}

// This needs no responder to be installed, so one left alive by another test would change the
// answers.
TEST(PlatformSeams, WithoutPresenterTheCautiousAnswerIsGiven)
{
    EXPECT_EQ(platform::ShowMessage(QStringLiteral("x"), platform::MsgYesNo), platform::AnswerNo);
    EXPECT_EQ(platform::ShowMessage(QStringLiteral("x"), platform::MsgOkCancel), platform::AnswerCancel);
}

TEST(PlatformSeams, PickerScriptsAnswersAndCancelsAfterwards)
{
    testsupport::ScopedFilePicker picker;
    picker.queueSave(QStringLiteral("/tmp/a.xlsx"));
    EXPECT_EQ(platform::CurrentFilePicker().saveFile({QStringLiteral("保存"), {}, QStringLiteral("a.xlsx"), {}}),
              QStringLiteral("/tmp/a.xlsx"));
    // The queue is empty by now, so the picker returns an empty path, as a cancelled dialog does.
    // The call is still recorded, which makes two requests.
    EXPECT_TRUE(platform::CurrentFilePicker().saveFile({}).isEmpty());
    ASSERT_EQ(picker.saveRequests().size(), 2u);
    EXPECT_EQ(picker.saveRequests()[0].proposedName, QStringLiteral("a.xlsx"));
}

TEST(PlatformSeams, OpenerRecordsWhileInstalledAndOpensNothingAfterwards)
{
    {
        testsupport::ScopedFileOpener opener;
        EXPECT_TRUE(platform::CurrentFileOpener().open(QStringLiteral("/tmp/发票.xlsx")));
        EXPECT_EQ(opener.openedFiles(), QStringList{QStringLiteral("/tmp/发票.xlsx")});
    }
    EXPECT_FALSE(platform::CurrentFileOpener().open(QStringLiteral("/tmp/a.pdf")));
}

TEST(PlatformSeams, NetworkStateSwitchesAndRestores)
{
    {
        testsupport::ScopedNetworkState network(false);
        EXPECT_FALSE(platform::IsOnline());
        network.setOnline(true);
        EXPECT_TRUE(platform::IsOnline());
    }
    // Compared with the default probe and not with true, because the machine running the tests may
    // be offline.
    EXPECT_EQ(platform::IsOnline(), platform::DefaultNetworkProbe());
}

TEST(PlatformSeams, TestClockReplacesSystemClockWhileAlive)
{
    const QDateTime start(QDate(2026, 12, 10), QTime(20, 15, 7, 450));
    {
        platform::TestClock clock(start);
        EXPECT_EQ(platform::Now(), start);
        // The test clock moves only when told to: 20:15:07.450 plus 1500 ms is 20:15:08.950, and
        // exact equality can be asked.
        clock.advanceMSecs(1500);
        EXPECT_EQ(platform::Now(), start.addMSecs(1500));
    }
    EXPECT_GT(platform::Now().date().year(), 2020);
}

TEST(TestEnvironment, HomeAndDataFoldersAreIsolated)
{
    const QString root = testsupport::IsolatedRoot();
    // Every string starts with an empty one, so without this check an empty root would let the
    // three below pass.
    ASSERT_FALSE(root.isEmpty());
    EXPECT_TRUE(QDir::homePath().startsWith(root));
    EXPECT_TRUE(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).startsWith(root));
    EXPECT_TRUE(QDir::tempPath().startsWith(root));
}
