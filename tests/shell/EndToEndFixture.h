#pragma once
// The real program under Xvfb against a stand-in on loopback: starts Xvfb and the stand-in,
// runs the program on that display, and drives it with xdotool. Screenshots go to the build
// folder ("e2e-screenshots"); a failing test leaves there the screen at its first failure
// ("<suite>.<test>.failed.png") and the requests the stand-in received until then
// ("<suite>.<test>.requests.txt"). A test is skipped when Xvfb, xdotool, import or the program
// is missing.

#include "StartupAnswers.h"
#include "standin/DemoData.h"
#include "standin/StandinServer.h"
#include "support/FailureEvidence.h"
#include "support/FileBytes.h"
#include "support/PdfPrintout.h"
#include "support/TestPaths.h"
#include "support/Waits.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace e2etest {

const QString kBinDir = testpaths::BinDir();
// Where things are on the 1920x1080 screen: the sign-in dialog is 960x614 and centred, the main
// window fills the screen with its close button in the toolbar's top right corner.
const QPoint kAccountEdit(1193, 420);
const QPoint kPasswordEdit(1193, 502);
const QPoint kSignInClose(1405, 253);
const QPoint kMainWindowClose(1897, 15);

inline QString ScreenshotFolder()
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
    // withDemoData: the stand-in starts with its demo agency, companies and users; screen: the
    // size of the Xvfb screen (the places below are those of the 1920x1080 screen).
    explicit EndToEndTest(bool withDemoData = false, QSize screen = QSize(1920, 1080))
        : service(Config(withDemoData))
        , screenSize(screen)
    {
    }

    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "xdotool", "import"}) {
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed";
        }
        if (!QFileInfo::exists(kBinDir + QStringLiteral("/talvorium")))
            GTEST_SKIP() << "the program is not built";

        xvfb.process.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                                    QStringLiteral("0"),
                                                    QStringLiteral("%1x%2x24").arg(screenSize.width()).arg(screenSize.height()),
                                                    QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
        ASSERT_TRUE(xvfb.process.waitForStarted(5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return xvfb.process.canReadLine(); }, testsupport::kPatientMs)) << "Xvfb gave no display";
        display = QStringLiteral(":") + QString::fromLatin1(xvfb.process.readLine()).trimmed();

        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        std::string error;
        if (service.context().config.demo) {
            ASSERT_TRUE(standin::LoadDemoData(service.context(), &error)) << error;
        }
        ASSERT_TRUE(service.start(&error)) << error;
        const QString url = QString::fromStdString(service.baseUrl());
        environment.insert(QStringLiteral("TALVORIUM_SERVICE_URL"), url);
        environment.insert(QStringLiteral("TALVORIUM_UPDATE_URL"), url);
        evidence = std::make_unique<testsupport::FailureEvidence>([this](const std::string& name) { keepEvidence(name); });
    }

    void TearDown() override { evidence.reset(); }

    // keepErrors: the program's standard error is kept for the test to read instead of passed on.
    void startProgram(ChildProcess& child, bool keepErrors = false)
    {
        child.process.setProcessEnvironment(environment);
        child.process.setProcessChannelMode(keepErrors ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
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

    QString visibleWindowOf(const QProcess& child) { return visibleWindowOf(child.processId()); }

    QString visibleWindowOf(qint64 pid)
    {
        return x11(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                               QString::number(pid)})
            .section(QLatin1Char('\n'), 0, 0);
    }

    // A visible window of the process with exactly that size, or an empty text.
    QString visibleWindowSized(const QProcess& child, const QString& size) { return visibleWindowSized(child.processId(), size); }

    QString visibleWindowSized(qint64 pid, const QString& size)
    {
        const QStringList windows = x11(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                                    QStringLiteral("--pid"), QString::number(pid)})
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

    void doubleClickAt(const QPoint& point)
    {
        x11(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(point.x()),
                                        QString::number(point.y()), QStringLiteral("click"), QStringLiteral("--repeat"),
                                        QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
    }

    void typeText(const QString& text)
    {
        x11(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), text});
    }

    // Types the account and password into the sign-in dialog of the started program and confirms.
    void signIn(const ChildProcess& program, const QString& account, const QString& password)
    {
        signIn(program.process.processId(), account, password);
    }

    void signIn(qint64 pid, const QString& account, const QString& password)
    {
        QString window;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !(window = visibleWindowOf(pid)).isEmpty(); }, testsupport::kPatientMs))
            << "no sign-in window";
        x11(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        clickAt(kAccountEdit.x(), kAccountEdit.y());
        typeText(account);
        clickAt(kPasswordEdit.x(), kPasswordEdit.y());
        typeText(password);
        x11(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    }

    // Waits for the full-screen main window; false when it did not come.
    bool waitForMainWindow(const ChildProcess& program) { return waitForMainWindow(program.process.processId()); }

    bool waitForMainWindow(qint64 pid)
    {
        return QTest::qWaitFor([&] { return !visibleWindowSized(pid, QStringLiteral("1920x1080")).isEmpty(); }, testsupport::kPatientMs);
    }

    // Keeps the screen once the program has finished drawing it (in the area given, else
    // everywhere; an area leaves out what moves on its own, such as a countdown).
    void screenshot(const QString& name, const QRect& settledArea = {})
    {
        EXPECT_TRUE(waitForStill(settledArea)) << "the screen kept changing before " << name.toStdString();
        const QImage screen = grabScreen();
        EXPECT_TRUE(screen.save(ScreenshotFolder() + QLatin1Char('/') + name));
    }

    // Waits until the screen (or the area of it) has stopped changing: what the program was
    // drawing there is drawn.
    bool waitForStill(const QRect& area = {})
    {
        return testsupport::WaitForStill([this] { return grabScreen(); }, area);
    }

    // Waits until the area (the whole screen when empty) shows something else than before and
    // has stopped changing.
    bool waitForRedrawn(const QImage& before, const QRect& area = {})
    {
        return testsupport::WaitForRedrawn([this] { return grabScreen(); }, before, area);
    }

    // Clicks the place and waits until the area around it (or the area given) was drawn anew.
    bool clickAndWaitForRedrawn(const QPoint& place, const QRect& area = {})
    {
        const QImage before = grabScreen();
        clickAt(place.x(), place.y());
        return waitForRedrawn(before, area.isEmpty() ? QRect(place - QPoint(60, 20), QSize(120, 40)) : area);
    }

    // Waits until the process shows that many windows besides its main window (a dialog, a menu,
    // a drop-down list); false when it did not.
    bool waitForDialogCount(const ChildProcess& program, size_t count)
    {
        return QTest::qWaitFor([&] { return dialogWindows(program.process).size() == count; }, testsupport::kPatientMs);
    }

    // A screenshot with a picture (a printed page) beside it, scaled to the screen's height.
    void screenshotBeside(const QString& name, const QImage& beside)
    {
        const QImage screen = grabScreen();
        ASSERT_FALSE(screen.isNull());
        const QImage page = beside.scaledToHeight(screen.height(), Qt::SmoothTransformation);
        QImage both(screen.width() + page.width(), screen.height(), QImage::Format_RGB32);
        both.fill(Qt::darkGray);
        QPainter painter(&both);
        painter.drawImage(0, 0, screen);
        painter.drawImage(screen.width(), 0, page);
        painter.end();
        EXPECT_TRUE(both.save(ScreenshotFolder() + QLatin1Char('/') + name));
    }

    // Waits until the program printed into the PDF file (TALVORIUM_PRINT_TO_PDF) and closed its
    // dialogs, then keeps a screenshot with the first printed page beside it; the number of
    // printed pages, 0 when nothing was printed.
    int printedPages(const ChildProcess& program, const QString& pdf, const QString& screenshotName)
    {
        if (!QTest::qWaitFor([&] { return QFileInfo::exists(pdf) && dialogWindow(program.process).isEmpty(); }, 30000))
            return 0;
        // The printer writes the file's trailer last.
        if (!QTest::qWaitFor([&] { return testsupport::ReadAll(pdf).trimmed().endsWith("%%EOF"); }, testsupport::kPatientMs))
            return 0;
        const auto pages = testsupport::RenderedPages(pdf, 40);
        if (pages.empty()) return 0;
        EXPECT_FALSE(testsupport::InkBox(pages.front()).isEmpty()) << "the first printed page is blank";
        screenshotBeside(screenshotName, pages.front());
        return int(pages.size());
    }

    // Clicks a place given relative to a dialog's top left corner.
    void clickIn(const QRect& dialog, int x, int y) { clickAt(dialog.x() + x, dialog.y() + y); }

    void key(const QString& name)
    {
        x11(QStringLiteral("xdotool"), {QStringLiteral("key"), name});
    }

    // A screenshot of the whole screen.
    QImage grabScreen()
    {
        // A file of this test process's own: tests running side by side share the folder.
        const QString file = ScreenshotFolder() + QStringLiteral("/.grab-%1.png").arg(QCoreApplication::applicationPid());
        x11(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), file});
        QImage image(file);
        QFile::remove(file);
        return image;
    }

    // The bounds of the pixels of exactly that colour inside the area; empty when there are none.
    static QRect FindColourBounds(const QImage& image, QRgb colour, const QRect& area)
    {
        QRect found;
        const QRect inside = area.intersected(image.rect());
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                if ((image.pixel(x, y) & 0xffffff) == (colour & 0xffffff))
                    found |= QRect(x, y, 1, 1);
            }
        }
        return found;
    }

    // The centre of the pixels of exactly that colour inside the area (a flat picture face);
    // a null point when there are none.
    static QPoint FindColour(const QImage& image, QRgb colour, const QRect& area)
    {
        const QRect found = FindColourBounds(image, colour, area);
        return found.isNull() ? QPoint() : found.center();
    }

    // The geometries of the visible windows of the process other than its full-screen main
    // window (its open dialogs).
    std::vector<QRect> dialogWindows(const QProcess& child)
    {
        const QStringList windows = x11(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                                    QStringLiteral("--pid"), QString::number(child.processId())})
                                        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        std::vector<QRect> dialogs;
        for (const QString& window : windows) {
            const QRect geometry = windowGeometry(window);
            if (!geometry.isEmpty() && geometry.size() != QSize(1920, 1080))
                dialogs.push_back(geometry);
        }
        return dialogs;
    }

    // Where an X window stands on the screen; empty when it is unknown.
    QRect windowGeometry(const QString& window)
    {
        const QString shell = x11(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
        auto value = [&shell](const char* key) {
            for (const QString& line : shell.split(QLatin1Char('\n'))) {
                if (line.startsWith(QLatin1String(key) + QLatin1Char('=')))
                    return line.section(QLatin1Char('='), 1).toInt();
            }
            return 0;
        };
        return QRect(value("X"), value("Y"), value("WIDTH"), value("HEIGHT"));
    }

    // Waits until the keyboard goes to the window at that geometry (a dialog that a click has
    // just activated); false when it did not.
    bool waitForKeyboardOn(const QRect& geometry)
    {
        return QTest::qWaitFor(
            [&] { return windowGeometry(x11(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")})) == geometry; },
            testsupport::kPatientMs);
    }

    // The geometry of an open dialog of the process; empty when there is none.
    QRect dialogWindow(const QProcess& child)
    {
        const std::vector<QRect> dialogs = dialogWindows(child);
        return dialogs.empty() ? QRect() : dialogs.front();
    }

    // Waits for a flat picture face in the area and clicks its centre.
    void clickFace(QRgb face, const QRect& area, const char* what)
    {
        QPoint point;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !(point = FindColour(grabScreen(), face, area)).isNull(); }, testsupport::kPatientMs))
            << what << " not on the screen";
        clickAt(point.x(), point.y());
    }

    // Waits for a dialog of the program standing at its place (a dialog may be placed once it
    // shows); its geometry (empty, with a failure, when none came).
    QRect waitForDialog(const ChildProcess& program, const char* what)
    {
        QRect dialog;
        QRect seen;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                dialog = seen;
                seen = dialogWindow(program.process);
                return !seen.isEmpty() && seen == dialog;
            },
            testsupport::kPatientMs))
            << what << " did not open";
        return dialog;
    }

    bool waitUntilClosed(const ChildProcess& program)
    {
        return QTest::qWaitFor([&] { return dialogWindow(program.process).isEmpty(); }, testsupport::kPatientMs);
    }

    ChildProcess xvfb;
    standin::StandinServer service;
    const QSize screenSize;
    QString display;
    QProcessEnvironment environment;

private:
    // The screen and the stand-in's requests at a test's first failure, beside the screenshots.
    // Runs inside GoogleTest's failure report, so it asserts nothing.
    void keepEvidence(const std::string& testName)
    {
        const QString stem = ScreenshotFolder() + QLatin1Char('/') + QString::fromStdString(testName);
        const QImage screen = grabScreen();
        if (!screen.isNull())
            screen.save(stem + QStringLiteral(".failed.png"));
        QSaveFile requests(stem + QStringLiteral(".requests.txt"));
        if (!requests.open(QIODevice::WriteOnly | QIODevice::Text))
            return;
        for (const standin::RecordedRequest& request : service.requests()) {
            std::string line = request.method + " " + request.target;
            for (const standin::FormField& field : request.fields)
                line += "\n    " + field.name + "=" + request.text(field.name).value_or(field.value);
            for (const standin::UploadPart* file : request.files())
                line += "\n    " + file->name + ": file \"" + file->fileName + "\", " + std::to_string(file->content.size()) + " bytes";
            line += "\n";
            requests.write(line.data(), qint64(line.size()));
        }
        requests.commit();
    }

    // Declared last: it goes first, while what it keeps still stands.
    std::unique_ptr<testsupport::FailureEvidence> evidence;

    static standin::StandinConfig Config(bool withDemoData)
    {
        standin::StandinConfig config;
        config.demo = withDemoData;
        return config;
    }
};

}  // namespace e2etest
