// The real program under Xvfb against the stand-in service: it starts to its sign-in dialog,
// keeps to one instance, ends when the sign-in is closed, and signs in to its main window.
// Screenshots go to the build folder ("e2e-screenshots").

#include "StartupAnswers.h"
#include "standin/StandinServer.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString kBinDir = QStringLiteral(TALVORIUM_BIN_DIR);
// Where things are on the 1920x1080 screen: the sign-in dialog is 960x614 and centred, the main
// window fills the screen with its close button in the toolbar's top right corner.
const QPoint kAccountEdit(1193, 420);
const QPoint kPasswordEdit(1193, 502);
const QPoint kSignInClose(1405, 253);
const QPoint kMainWindowClose(1897, 15);

QString ScreenshotFolder()
{
    const QString folder = QDir(kBinDir).absoluteFilePath(QStringLiteral("../e2e-screenshots"));
    QDir().mkpath(folder);
    return QDir::cleanPath(folder);
}

// One process of the test, killed when the test ends.
struct ChildProcess
{
    QProcess process;
    ~ChildProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
};

class EndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "xdotool", "import"}) {
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed";
        }
        if (!QFileInfo::exists(kBinDir + QStringLiteral("/talvorium")))
            GTEST_SKIP() << "the program is not built";

        xvfb.process.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                                    QStringLiteral("0"), QStringLiteral("1920x1080x24"),
                                                    QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
        ASSERT_TRUE(xvfb.process.waitForStarted(5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return xvfb.process.canReadLine(); }, 10000)) << "Xvfb gave no display";
        display = QStringLiteral(":") + QString::fromLatin1(xvfb.process.readLine()).trimmed();

        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        std::string error;
        ASSERT_TRUE(service.start(&error)) << error;
        const QString url = QString::fromStdString(service.baseUrl());
        environment.insert(QStringLiteral("TALVORIUM_SERVICE_URL"), url);
        environment.insert(QStringLiteral("TALVORIUM_UPDATE_URL"), url);
    }

    void startProgram(ChildProcess& child)
    {
        child.process.setProcessEnvironment(environment);
        child.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.process.start(kBinDir + QStringLiteral("/talvorium"), {});
        ASSERT_TRUE(child.process.waitForStarted(5000));
    }

    // Runs an X11 tool against the test's display; its standard output.
    QString x11(const QString& program, const QStringList& arguments)
    {
        QProcess tool;
        tool.setProcessEnvironment(environment);
        tool.start(program, arguments);
        tool.waitForFinished(10000);
        return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
    }

    QString visibleWindowOf(const QProcess& child)
    {
        return x11(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                               QString::number(child.processId())})
            .section(QLatin1Char('\n'), 0, 0);
    }

    // A visible window of the process with exactly that size, or an empty text.
    QString visibleWindowSized(const QProcess& child, const QString& size)
    {
        const QStringList windows = x11(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                                    QStringLiteral("--pid"), QString::number(child.processId())})
                                        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString& window : windows) {
            if (x11(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), window})
                    .contains(QStringLiteral("Geometry: ") + size))
                return window;
        }
        return {};
    }

    void clickAt(int x, int y)
    {
        x11(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(x), QString::number(y),
                                        QStringLiteral("click"), QStringLiteral("1")});
    }

    void typeText(const QString& text)
    {
        x11(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), text});
    }

    void screenshot(const QString& name)
    {
        QTest::qWait(300);  // let the program finish painting
        x11(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), ScreenshotFolder() + QLatin1Char('/') + name});
    }

    ChildProcess xvfb;
    standin::StandinServer service;
    QString display;
    QProcessEnvironment environment;
};

TEST_F(EndToEndTest, TheProgramStartsToItsSignInKeepsOneInstanceAndEndsWhenTheSignInCloses)
{
    shelltest::ScriptQuietStartupAnswers(service);
    ChildProcess first;
    startProgram(first);
    QString window;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(window = visibleWindowOf(first.process)).isEmpty(); }, 20000))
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
    startProgram(second);
    ASSERT_TRUE(second.process.waitForFinished(15000)) << "the second instance kept running";
    EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process.exitCode(), 0);
    EXPECT_EQ(first.process.state(), QProcess::Running);

    clickAt(kSignInClose.x(), kSignInClose.y());
    ASSERT_TRUE(first.process.waitForFinished(15000)) << "closing the sign-in did not end the program";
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
        QString window;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !(window = visibleWindowOf(program.process)).isEmpty(); }, 20000));
        x11(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        clickAt(kAccountEdit.x(), kAccountEdit.y());
        typeText(QStringLiteral("13900000021"));
        clickAt(kPasswordEdit.x(), kPasswordEdit.y());
        typeText(QStringLiteral("demo123"));
        x11(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});

        ASSERT_TRUE(QTest::qWaitFor([&] { return !visibleWindowSized(program.process, QStringLiteral("1920x1080")).isEmpty(); },
                                    20000))
            << "no main window; program " << (program.process.state() == QProcess::Running ? "running" : "ended")
            << " with " << program.process.exitCode() << (program.process.exitStatus() == QProcess::CrashExit ? " (crashed)" : "") << ", requests: " << service.requestCount();
        screenshot(QStringLiteral("main-window-%1.png").arg(QString::fromUtf8(role)));
        const auto login = service.requestsFor("/users/login");
        ASSERT_EQ(login.size(), 1u);
        EXPECT_EQ(login[0].text("mobile").value_or(""), "13900000021");

        clickAt(kMainWindowClose.x(), kMainWindowClose.y());
        ASSERT_TRUE(program.process.waitForFinished(15000)) << "closing the main window did not end the program";
        EXPECT_EQ(program.process.exitCode(), 0);
        const auto logout = service.requestsFor("/users/logout");
        ASSERT_EQ(logout.size(), 1u);
        EXPECT_EQ(logout[0].text("uid").value_or(""), "21");
    }
}

}  // namespace
