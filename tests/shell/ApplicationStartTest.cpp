/*
 * Runs the program object's start and end against a fake service layer that logs each call by
 * name, so the tests can check which steps ran and in what order. The path leads from the instance
 * lock, the service address and the version query through the sign-in and the data load to the
 * main window. A start that ends early shows as false from InitInstance, and ExitInstance then
 * does the closing steps. Message boxes go to a responder that keeps their texts and takes queued
 * answers. The about box uses the same fake for its own version check.
 */
#include "FakeShellServices.h"
#include "ShellTestHelpers.h"

#include "shell/CAboutDlg.h"
#include "shell/CDlgLoginUser.h"
#include "shell/CMainFrame.h"
#include "shell/CParvaneSysAgentApp.h"
#include "shell/CViewToolBar.h"
#include "uikit/CGdipButton.h"
#include "shell/SingleInstanceLock.h"

#include "support/ScopedResponders.h"

#include <QLineEdit>
#include <QLockFile>
#include <gtest/gtest.h>

namespace {

class ApplicationStartTest : public ::testing::Test
{
protected:
    // The lock and the current user are globals that outlive a test. Left as they are, the next
    // start could end as a second instance or sign out a user its own test never signed in.
    void TearDown() override
    {
        g_hAppMutex.release();
        theCurrentUser = UserInfo();
    }
    FakeShellServices services;
    testsupport::ScopedMessageResponder messages;
};

TEST_F(ApplicationStartTest, ASecondInstanceEndsSilentlyWithoutTouchingTheNetwork)
{
    QLockFile otherInstance(SingleInstanceLock::LockFilePath());
    // A wait of 0 makes tryLock answer at once instead of waiting for another holder.
    ASSERT_TRUE(otherInstance.tryLock(0));
    // QLockFile treats a lock of its own process as held, like one of another running process.
    {
        CParvaneSysAgentApp app(services);
        EXPECT_FALSE(app.InitInstance());
        EXPECT_EQ(app.ExitInstance(), 0);
    }
    // ExitInstance adds no logout here, unlike after the update gate, where logout is the last
    // call.
    EXPECT_TRUE(services.calls().isEmpty());
    EXPECT_EQ(messages.count(), 0);
    // The two locks below compete for the same lock, so the outer one has to let go first or even
    // the first tryAcquire would fail.
    otherInstance.unlock();

    SingleInstanceLock first;
    SingleInstanceLock second;
    EXPECT_TRUE(first.tryAcquire());
    EXPECT_FALSE(second.tryAcquire());
    first.release();
    EXPECT_TRUE(second.tryAcquire());
}

TEST_F(ApplicationStartTest, ARefusedServiceAddressEndsTheStartBeforeAnyRequest)
{
    services.addressRefusal = QStringLiteral("TALVORIUM_SERVICE_URL … https://");
    CParvaneSysAgentApp app(services);
    EXPECT_FALSE(app.InitInstance());
    app.ExitInstance();
    EXPECT_EQ(messages.texts(), QStringList{services.addressRefusal});
    // No version query, no sign-in, not even the sign-out of the exit step.
    EXPECT_TRUE(services.calls().isEmpty()) << services.calls().join(QLatin1Char(' ')).toStdString();
}

TEST_F(ApplicationStartTest, TheUpdateGateEndsOnNoAnswerAndOnAForcedUpdate)
{
    struct GateCase
    {
        QString answer;
        // Both values lead to the same expected calls, since a demanded update ends this start
        // whether the dialog was accepted or not.
        bool dialogAccepted;
        QStringList messages;
        QStringList calls;
    };
    const std::vector<GateCase> cases = {
        {QString(), false, {QStringLiteral("连接失败:请检查您的网络连接")}, {"setDpiScale", "queryNewVersion", "logout"}},
        {QStringLiteral("V2.0.5.0_1#35"), false, {QStringLiteral("检测到新版本,需进行更新!")},
         {"setDpiScale", "queryNewVersion", "runUpdateDialog", "logout"}},
        {QStringLiteral("V2.0.5.0_1#35"), true, {QStringLiteral("检测到新版本,需进行更新!")},
         {"setDpiScale", "queryNewVersion", "runUpdateDialog", "logout"}},
    };
    for (const GateCase& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        // Each case has its own fake and responder, so its lists of calls and boxes start empty.
        FakeShellServices fresh;
        testsupport::ScopedMessageResponder boxes;
        fresh.versionAnswer = c.answer;
        fresh.updateDialogAccepted = c.dialogAccepted;
        CParvaneSysAgentApp app(fresh);
        EXPECT_FALSE(app.InitInstance());
        app.ExitInstance();
        EXPECT_EQ(boxes.texts(), c.messages);
        EXPECT_EQ(fresh.calls(), c.calls);
        EXPECT_EQ(fresh.lastLogoutUser, 0);  // nobody signed in
        if (!c.answer.isEmpty()) {
            EXPECT_EQ(fresh.updateVersion, QStringLiteral("V2.0.5.0_1"));
            EXPECT_EQ(fresh.updateSize, QStringLiteral("35"));
        }
        // TearDown runs only after the whole loop. A lock still held here would make the next case
        // end as a second instance with no calls at all.
        g_hAppMutex.release();
    }
}

TEST_F(ApplicationStartTest, ASignInLeadsToTheMainWindowAndClosingSignsOut)
{
    services.versionAnswer = QStringLiteral("V2.0.5.0_0#35");  // newer, not demanded: goes on
    services.loginUser = shelltest::UserWithRole(QStringLiteral("财务权限"));
    CParvaneSysAgentApp app(services);
    // This must be set up before InitInstance, because the sign-in dialog is modal and blocks
    // inside that call until it closes.
    shelltest::WhenModalShows<CDlgLoginUser>([](CDlgLoginUser* dialog) {
        dialog->accountEdit()->setText(QStringLiteral("13800000001"));
        dialog->passwordEdit()->setText(QStringLiteral("secret"));
        dialog->signInButton()->click();
    });
    ASSERT_TRUE(app.InitInstance());
    EXPECT_TRUE(g_hAppMutex.isHeld());
    CMainFrame* frame = app.mainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->toolbar()->currentPage(), 5);
    EXPECT_EQ(messages.count(), 0);
    const QStringList calls = services.calls();
    // The first five calls have the indexes 0 to 4, so the data load at index 5 must follow
    // directly on writeLoginInfo.
    EXPECT_EQ(calls.mid(0, 5), QStringList({"setDpiScale", "queryNewVersion", "readLoginInfo", "login", "writeLoginInfo"}));
    EXPECT_EQ(calls.indexOf("runStartupDataLoad"), 5);

    frame->close();
    EXPECT_FALSE(g_hAppMutex.isHeld());
    app.ExitInstance();
    EXPECT_EQ(services.lastLogoutUser, 7);
    // Sign-out ends the session, so finishDocument has to be recorded before it.
    EXPECT_LT(services.calls().indexOf("finishDocument"), services.calls().indexOf("logout"));
}

TEST_F(ApplicationStartTest, CancellingTheSignInEndsTheStartUp)
{
    CParvaneSysAgentApp app(services);
    shelltest::WhenModalShows<CDlgLoginUser>([](CDlgLoginUser* dialog) { dialog->reject(); });
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.mainFrame(), nullptr);
    EXPECT_EQ(services.count(QStringLiteral("runStartupDataLoad")), 0);
}

TEST_F(ApplicationStartTest, TheAboutBoxOffersANewerVersionWhateverItsFlag)
{
    CAboutDlg about(services);
    EXPECT_EQ(about.versionText(), QStringLiteral("版本号: 2.0.4.0"));

    // Without a connection the check returns before any query and shows no box.
    services.online = false;
    about.OnCheckForUpdate();
    EXPECT_EQ(messages.count(), 0);
    EXPECT_EQ(services.count(QStringLiteral("queryNewVersion")), 0);

    services.online = true;
    services.versionAnswer = QStringLiteral("V2.0.4.0_1#35");
    about.OnCheckForUpdate();
    EXPECT_EQ(messages.texts().value(0), QStringLiteral("当前为最新版本!"));

    services.versionAnswer = QStringLiteral("V2.0.5.0_0#40");
    // The answer is queued first, because the box is answered while OnCheckForUpdate is still
    // running.
    messages.queueAnswer(platform::AnswerNo);
    about.OnCheckForUpdate();
    EXPECT_EQ(messages.texts().value(1), QStringLiteral("检测到新版本,是否更新?"));
    EXPECT_EQ(services.count(QStringLiteral("runUpdateDialog")), 0);
    // Version and size are handed over even when the user says no; only the dialog is left out.
    EXPECT_EQ(services.updateSize, QStringLiteral("40"));

    messages.queueAnswer(platform::AnswerYes);
    about.OnCheckForUpdate();
    EXPECT_EQ(services.updateVersion, QStringLiteral("V2.0.5.0_0"));
    EXPECT_EQ(services.count(QStringLiteral("runUpdateDialog")), 1);
}

}  // namespace
