// The account roads of the real program under Xvfb against the demo stand-in, as a new user
// takes them: signing out and in again, a password change followed by a sign-in with the new
// password, and a forced update that ends without an error box.

#include "EndToEndFixture.h"

#include "standin/UpdateOffer.h"
#include "support/Waits.h"

#include <csignal>
#include <sys/types.h>

namespace {

using e2etest::ChildProcess;
using e2etest::EndToEndTest;
using e2etest::kMainWindowClose;

const QString kFinance = QStringLiteral("13900000002");
const QString kFinancePassword = QStringLiteral("demo-finance");
// The finance user's name in the toolbar's top right corner opens the user menu.
const QPoint kUserName(1880, 67);

// A program process started by another one (a restart), killed when the test ends.
struct RestartedProgram
{
    qint64 pid = 0;
    ~RestartedProgram()
    {
        if (pid > 0)
            ::kill(pid_t(pid), SIGKILL);
    }
    bool running() const { return pid > 0 && ::kill(pid_t(pid), 0) == 0; }
};

class AccountRoadsEndToEndTest : public EndToEndTest
{
protected:
    AccountRoadsEndToEndTest()
        : EndToEndTest(true)
    {
    }

    // Signs the finance user in and waits for the main window.
    void signInToMainWindow(qint64 pid, const QString& password)
    {
        signIn(pid, kFinance, password);
        ASSERT_TRUE(waitForMainWindow(pid)) << "no main window";
        ASSERT_TRUE(waitForStill()) << "the main window kept changing";
    }

    // Chooses an entry of the toolbar's user menu by the keys that reach it.
    void chooseFromUserMenu(const QStringList& keys)
    {
        // The menu drops down below the name, at the screen's right edge.
        ASSERT_TRUE(clickAndWaitForRedrawn(kUserName, QRect(1500, 40, 420, 400))) << "the user menu did not open";
        for (const QString& name : keys)
            key(name);
    }

    // Waits for the sign-in window of a program process other than oldPid; its process id.
    qint64 restartedProgram(qint64 oldPid)
    {
        qint64 found = 0;
        (void)testsupport::WaitUntil([&] {
            const QStringList windows =
                x11(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                QStringLiteral("--classname"), QStringLiteral("talvorium")})
                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            for (const QString& window : windows) {
                const qint64 pid = x11(QStringLiteral("xdotool"), {QStringLiteral("getwindowpid"), window}).toLongLong();
                if (pid > 0 && pid != oldPid && !visibleWindowSized(pid, QStringLiteral("960x614")).isEmpty())
                    found = pid;
            }
            return found != 0;
        });
        return found;
    }

    void closeMainWindow(const RestartedProgram& program)
    {
        clickAt(kMainWindowClose.x(), kMainWindowClose.y());
        EXPECT_TRUE(testsupport::WaitUntil([&] { return !program.running(); })) << "closing did not end the program";
    }
};

TEST_F(AccountRoadsEndToEndTest, SigningOutRestartsToTheSignInAndSignsInAgainOnTheSameService)
{
    ChildProcess first;
    startProgram(first);
    signInToMainWindow(first.process.processId(), kFinancePassword);
    screenshot(QStringLiteral("sign-out-1-signed-in.png"));

    chooseFromUserMenu({QStringLiteral("Up"), QStringLiteral("Return")});  // 注销, the menu's last entry
    ASSERT_TRUE(first.process.waitForFinished(testsupport::kPatientMs)) << "注销 did not end the first process";
    EXPECT_EQ(first.process.exitCode(), 0);
    RestartedProgram second;
    second.pid = restartedProgram(first.process.processId());
    ASSERT_GT(second.pid, 0) << "no restarted sign-in";
    screenshot(QStringLiteral("sign-out-2-sign-in-again.png"));

    signInToMainWindow(second.pid, kFinancePassword);
    screenshot(QStringLiteral("sign-out-3-signed-in-again.png"));
    EXPECT_EQ(service.requestsFor("/users/login").size(), 2u);
    EXPECT_EQ(service.requestsFor("/users/logout").size(), 1u);
    closeMainWindow(second);
}

TEST_F(AccountRoadsEndToEndTest, APasswordChangeRestartsAndTheNewPasswordSignsIn)
{
    const QString newPassword = QStringLiteral("finance-new1");
    ChildProcess first;
    startProgram(first);
    signInToMainWindow(first.process.processId(), kFinancePassword);

    chooseFromUserMenu({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});  // 修改密码
    QRect dialog;
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !(dialog = dialogWindow(first.process)).isEmpty(); }))
        << "no password dialog";
    clickAt(dialog.center().x(), dialog.top() + 5);  // the dialog takes the keys
    // The focus starts on the read-only account; the three passwords follow in tab order.
    for (const QString& text : {kFinancePassword, newPassword, newPassword}) {
        key(QStringLiteral("Tab"));
        typeText(text);
    }
    screenshot(QStringLiteral("password-change-1-dialog.png"));
    key(QStringLiteral("Tab"));  // 确定
    key(QStringLiteral("space"));
    ASSERT_TRUE(first.process.waitForFinished(testsupport::kPatientMs)) << "the password change did not restart the program";
    RestartedProgram second;
    second.pid = restartedProgram(first.process.processId());
    ASSERT_GT(second.pid, 0) << "no restarted sign-in";

    signInToMainWindow(second.pid, newPassword);
    screenshot(QStringLiteral("password-change-2-signed-in-with-new-password.png"));
    const auto changes = service.requestsFor("/users/changepwd");
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].text("newpass").value_or(""), newPassword.toStdString());
    closeMainWindow(second);
}

TEST_F(AccountRoadsEndToEndTest, AForcedUpdateEndsWithoutAnErrorBox)
{
    std::string error;
    ASSERT_TRUE(standin::OfferUpdate(service.context().update, "2.0.5.0,forced", &error)) << error;
    ChildProcess program;
    startProgram(program);
    QString box;
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !(box = visibleWindowOf(program.process)).isEmpty(); }))
        << "no update message";
    screenshot(QStringLiteral("forced-update-message.png"));
    x11(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), box});
    key(QStringLiteral("Return"));

    // The download ends the process by itself; a box waiting for OK would keep it running.
    ASSERT_TRUE(program.process.waitForFinished(testsupport::kPatientMs)) << "the update did not end the program";
    EXPECT_EQ(program.process.exitCode(), 0);
    EXPECT_EQ(service.requestsFor("/qvd_update/servlet/zorqInvoiceAgenDownISO").size(), 1u);
    EXPECT_TRUE(service.requestsFor("/users/logout").empty()) << "signed out although nobody signed in";
}

}  // namespace
