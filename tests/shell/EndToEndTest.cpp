// The real program under Xvfb: it starts to its sign-in dialog, keeps to one instance and ends
// when the sign-in is closed. Screenshots go to the build folder ("e2e-screenshots").

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString kBinDir = QStringLiteral(TALVORIUM_BIN_DIR);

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
        const QString standinPath = kBinDir + QStringLiteral("/talvorium-standin");
        if (QFileInfo::exists(standinPath)) {
            standin.process.start(standinPath, {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--demo")});
            ASSERT_TRUE(standin.process.waitForStarted(5000));
            ASSERT_TRUE(QTest::qWaitFor([&] { return standin.process.canReadLine(); }, 10000));
            const QString port = QString::fromLatin1(standin.process.readLine()).trimmed();
            const QString url = QStringLiteral("http://127.0.0.1:") + port;
            environment.insert(QStringLiteral("TALVORIUM_SERVICE_URL"), url);
            environment.insert(QStringLiteral("TALVORIUM_UPDATE_URL"), url);
        }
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

    void screenshot(const QString& name)
    {
        QTest::qWait(300);  // let the program finish painting
        x11(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), ScreenshotFolder() + QLatin1Char('/') + name});
    }

    ChildProcess xvfb;
    ChildProcess standin;
    QString display;
    QProcessEnvironment environment;
};

TEST_F(EndToEndTest, TheProgramStartsToItsSignInKeepsOneInstanceAndEndsWhenTheSignInCloses)
{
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
    x11(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("1193"), QStringLiteral("420"),
                                    QStringLiteral("click"), QStringLiteral("1")});
    x11(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), QStringLiteral("12345")});
    x11(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    screenshot(QStringLiteral("sign-in.png"));

    ChildProcess second;
    startProgram(second);
    ASSERT_TRUE(second.process.waitForFinished(15000)) << "the second instance kept running";
    EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process.exitCode(), 0);
    EXPECT_EQ(first.process.state(), QProcess::Running);

    // 关闭 sits in the top right corner of the dialog, centred on the screen.
    x11(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("1405"), QStringLiteral("253"),
                                    QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(first.process.waitForFinished(15000)) << "closing the sign-in did not end the program";
    EXPECT_EQ(first.process.exitCode(), 0);
}

}  // namespace
