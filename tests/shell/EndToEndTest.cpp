// The real program under Xvfb against the stand-in service: it starts to its sign-in dialog,
// keeps to one instance, ends when the sign-in is closed, and signs in to its main window.

#include "EndToEndFixture.h"
#include "support/Waits.h"

#include <cstdlib>

namespace {

using e2etest::ChildProcess;
using e2etest::EndToEndTest;
using e2etest::kAccountEdit;
using e2etest::kMainWindowClose;
using e2etest::kSignInClose;

TEST_F(EndToEndTest, TheProgramStartsToItsSignInKeepsOneInstanceAndEndsWhenTheSignInCloses)
{
    shelltest::ScriptQuietStartupAnswers(service);
    ChildProcess first;
    startProgram(first);
    QString window;
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !(window = visibleWindowOf(first.process)).isEmpty(); }))
        << "no sign-in window";
    const QString geometry = x11(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), window});
    EXPECT_TRUE(geometry.contains(QStringLiteral("Geometry: 960x614"))) << geometry.toStdString();

    // The account check answers in the status line without asking the service. The dialog opens
    // with the focus on 登录, so the account edit is clicked first.
    x11(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    clickAt(kAccountEdit.x(), kAccountEdit.y());
    typeText(QStringLiteral("12345"));
    x11(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    screenshot(QStringLiteral("sign-in.png"));

    ChildProcess second;
    startProgram(second, true);
    ASSERT_TRUE(second.process.waitForFinished(testsupport::kPatientMs)) << "the second instance kept running";
    EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process.exitCode(), 0);
    // No window, but one line on the terminal saying why.
    const QString errors = QString::fromUtf8(second.process.readAllStandardError());
    EXPECT_EQ(errors.count(QStringLiteral("Talvorium already runs for this account")), 1) << errors.toStdString();
    EXPECT_EQ(first.process.state(), QProcess::Running);

    clickAt(kSignInClose.x(), kSignInClose.y());
    ASSERT_TRUE(first.process.waitForFinished(testsupport::kPatientMs)) << "closing the sign-in did not end the program";
    EXPECT_EQ(first.process.exitCode(), 0);
}

TEST_F(EndToEndTest, EachAdmittedRoleSignsInToItsMainWindowAndSignsOutOnClose)
{
    for (const char* role : {"财务权限", "超级管理员权限"}) {
        SCOPED_TRACE(role);
        service.setAnswer("/users/login",
                          standin::ScriptedAnswer::Json(std::string(R"({"code":0,"msg":"成功","data":{"accessToken":"e2e",)")
                                                        + R"("organization":{"parentId":1},"user":{"uid":21,"name":"演示用户",)"
                                                        + R"("mobile":"13900000021","orgId":3,"depId":12,"userRole":")" + role
                                                        + R"(","loginKey":"K"}}})"));
        // The scripted sign-in is unknown to the stand-in's own sessions: what the program asks
        // for next is scripted too.
        shelltest::ScriptQuietStartupAnswers(service);
        service.clearRequests();

        ChildProcess program;
        startProgram(program);
        signIn(program, QStringLiteral("13900000021"), QStringLiteral("demo123"));
        ASSERT_TRUE(waitForMainWindow(program))
            << "no main window; program " << (program.process.state() == QProcess::Running ? "running" : "ended")
            << " with " << program.process.exitCode() << (program.process.exitStatus() == QProcess::CrashExit ? " (crashed)" : "") << ", requests: " << service.requestCount();
        screenshot(QStringLiteral("main-window-%1.png").arg(QString::fromUtf8(role)));
        const auto login = service.requestsFor("/users/login");
        ASSERT_EQ(login.size(), 1u);
        EXPECT_EQ(login[0].text("mobile").value_or(""), "13900000021");

        clickAt(kMainWindowClose.x(), kMainWindowClose.y());
        ASSERT_TRUE(program.process.waitForFinished(testsupport::kPatientMs)) << "closing the main window did not end the program";
        EXPECT_EQ(program.process.exitCode(), 0);
        const auto logout = service.requestsFor("/users/logout");
        ASSERT_EQ(logout.size(), 1u);
        EXPECT_EQ(logout[0].text("uid").value_or(""), "21");
    }
}

// A laptop screen: the sign-in keeps the proportions of the wide screen, lies wholly on the
// screen, and its links and check box labels are drawn as text (a crop of them is kept beside
// the screenshot for the eye).
class SmallScreenEndToEndTest : public EndToEndTest
{
protected:
    SmallScreenEndToEndTest()
        : EndToEndTest(false, QSize(1366, 768))
    {
    }
};

TEST_F(SmallScreenEndToEndTest, TheSignInFitsA1366x768ScreenWithReadableLinks)
{
    shelltest::ScriptQuietStartupAnswers(service);
    ChildProcess program;
    startProgram(program);
    QRect dialog;
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !(dialog = dialogWindow(program.process)).isEmpty(); }))
        << "no sign-in window";
    // Half the screen (683 x 437) wrote the links and the remember boxes' words at 10 pixels: as
    // wide as makes them the program's 12.
    EXPECT_EQ(dialog.size(), QSize(704, 450));
    EXPECT_TRUE(QRect(QPoint(0, 0), screenSize).contains(dialog)) << dialog.x() << "," << dialog.y();

    screenshot(QStringLiteral("sign-in-1366x768.png"));
    const QImage screen = grabScreen();
    ASSERT_FALSE(screen.isNull());
    // The right-hand column from the check boxes down to the links, in the dialog's 700 x 450 design.
    auto at = [&dialog](int x, int y) {
        return QPoint(dialog.x() + x * dialog.width() / 700, dialog.y() + y * dialog.height() / 450);
    };
    const QRect links(at(400, 222), at(640, 366));
    const QImage crop = screen.copy(links);
    ASSERT_TRUE(crop.save(e2etest::ScreenshotFolder() + QStringLiteral("/sign-in-1366x768-links.png")));

    // Each text row (the check box labels with 忘记密码, then 注册 and 激活) holds drawn strokes:
    // pixels well apart from the row's own background.
    for (const QRect& row : {QRect(at(400, 228), at(640, 246)), QRect(at(400, 345), at(640, 363))}) {
        const QRgb background = screen.pixel(row.topLeft());
        int strokes = 0;
        for (int y = row.top(); y <= row.bottom(); ++y) {
            for (int x = row.left(); x <= row.right(); ++x) {
                const QRgb pixel = screen.pixel(x, y);
                if (std::abs(qGray(pixel) - qGray(background)) > 60)
                    ++strokes;
            }
        }
        EXPECT_GT(strokes, 40) << "no text in the row at y " << row.top();
    }

    clickAt(dialog.x() + dialog.width() * 675 / 700, dialog.y() + dialog.height() * 15 / 450);
    ASSERT_TRUE(program.process.waitForFinished(testsupport::kPatientMs)) << "closing the sign-in did not end the program";
}

}  // namespace
