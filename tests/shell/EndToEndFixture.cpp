#include "EndToEndFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <iostream>

namespace e2etest {

namespace {

standin::StandinConfig Config(bool withDemoData)
{
    standin::StandinConfig config;
    config.demo = withDemoData;
    return config;
}

}  // namespace

// The ".." puts the folder beside the one of the binaries. mkpath also succeeds when the folder is
// already there, so each caller may ask for the path without preparing anything.
QString ScreenshotFolder()
{
    const QString folder = QDir(testpaths::BinDir()).absoluteFilePath(QStringLiteral("../e2e-screenshots"));
    QDir().mkpath(folder);
    return QDir::cleanPath(folder);
}

// A test that stops at a failed assertion leaves its program running. A program held as a local of
// the test body ends here before TearDown, while the display, a member of the fixture, lasts until
// the fixture itself goes.
ChildProcess::~ChildProcess()
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(testsupport::kPatientMs);
    }
}

// Starts no process: that is left to SetUp, where a failed step can skip the test or stop it
// before its body runs.
EndToEndTest::EndToEndTest(bool withDemoData, QSize screen)
    : service(Config(withDemoData))
    , screenSize(screen)
{
}

EndToEndTest::~EndToEndTest() = default;

void EndToEndTest::SetUp()
{
    for (const char* tool : {"Xvfb", "xdotool", "import"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed";
    }
    if (!QFileInfo::exists(testpaths::BinDir() + QStringLiteral("/talvorium")))
        GTEST_SKIP() << "the program is not built";

    // With -displayfd 1 Xvfb picks a free display number itself and writes it to its standard
    // output, so tests running side by side do not clash. -noreset keeps the server from resetting
    // whenever its last client leaves, which the short xdotool calls would otherwise bring about.
    xvfb.process.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("%1x%2x24").arg(screenSize.width()).arg(screenSize.height()), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp"), QStringLiteral("-noreset")});
    ASSERT_TRUE(xvfb.process.waitForStarted(testsupport::kPatientMs));
    // Waits for a whole line, as a part of the number would name another display. The line "99"
    // becomes the display ":99".
    ASSERT_TRUE(testsupport::WaitUntil([&] { return xvfb.process.canReadLine(); })) << "Xvfb gave no display";
    display = QStringLiteral(":") + QString::fromLatin1(xvfb.process.readLine()).trimmed();

    environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    std::string error;
    // The demo data is loaded before the service starts, so no request can meet a half-filled
    // service.
    if (service.context().config.demo) {
        ASSERT_TRUE(standin::LoadDemoData(service.context(), &error)) << error;
    }
    ASSERT_TRUE(service.start(&error)) << error;
    const QString url = QString::fromStdString(service.baseUrl());
    environment.insert(QStringLiteral("TALVORIUM_SERVICE_URL"), url);
    environment.insert(QStringLiteral("TALVORIUM_UPDATE_URL"), url);
    // Set up last, because keepEvidence grabs the screen and reads the service's requests: a
    // failure in an earlier step of SetUp leaves no evidence files.
    evidence = std::make_unique<testsupport::FailureEvidence>([this](const std::string& name) { keepEvidence(name); });
}

// GoogleTest calls this also after a skipped or failed SetUp, so evidence may still be null and
// programErrors empty; both are fine here.
void EndToEndTest::TearDown()
{
    evidence.reset();
    // Qt's file engines complain only when the program asks them for something senseless, such
    // as opening a file without a name.
    static const QRegularExpression engineWarning(QStringLiteral("^Q\\w*Engine\\w*::.*$"), QRegularExpression::MultilineOption);
    // The multiline option lets ^ and $ match at each line of the gathered text. A line such as
    // "QFSFileEngine::open: No file name specified" matches, and only the first match is quoted.
    const QRegularExpressionMatch stray = engineWarning.match(programErrors);
    EXPECT_FALSE(stray.hasMatch()) << "the program wrote: " << stray.captured().toStdString();
    // In a sanitizer build a finding in the program ends with this line; the program's exit code is
    // not looked at, as most tests close it through its window.
    static const QRegularExpression sanitizerFinding(QStringLiteral("^SUMMARY: \\w+Sanitizer: .*$"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch finding = sanitizerFinding.match(programErrors);
    EXPECT_FALSE(finding.hasMatch()) << "the program reported: " << finding.captured().toStdString();
}

// The environment and the handler are in place before the start, so the program gets the test's
// display and none of its early output is missed. With keepErrors nothing reaches programErrors,
// and TearDown does not judge that program.
void EndToEndTest::startProgram(ChildProcess& child, bool keepErrors)
{
    child.process.setProcessEnvironment(environment);
    child.process.setProcessChannelMode(QProcess::SeparateChannels);
    if (!keepErrors) {
        // Passed on as it comes, and kept for the check at the end of the test.
        QObject::connect(&child.process, &QProcess::readyReadStandardError, &child.process, [this, process = &child.process] {
            const QByteArray errors = process->readAllStandardError();
            std::cerr.write(errors.constData(), errors.size());
            programErrors += QString::fromLocal8Bit(errors);
        });
    }
    child.process.start(testpaths::BinDir() + QStringLiteral("/talvorium"), {});
    ASSERT_TRUE(child.process.waitForStarted(testsupport::kPatientMs));
}

// Blocks until the tool ends or the patience runs out. A tool that cannot start or finds nothing
// gives an empty text and no test failure, so callers read an empty answer as "not there" and
// usually ask again.
QString EndToEndTest::x11(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    tool.waitForFinished(testsupport::kPatientMs);
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

// xdotool prints one window id per line; section keeps the first, and stays empty when there is
// none.
QString EndToEndTest::visibleWindowOf(qint64 pid)
{
    return x11(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                           QString::number(pid)})
        .section(QLatin1Char('\n'), 0, 0);
}

QString EndToEndTest::visibleWindowSized(qint64 pid, const QString& size)
{
    const QStringList windows = x11(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                                QStringLiteral("--pid"), QString::number(pid)})
                                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& window : windows) {
        if (x11(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), window}).contains(QStringLiteral("Geometry: ") + size))
            return window;
    }
    return {};
}

void EndToEndTest::clickAt(int x, int y)
{
    // --sync holds the click back until the pointer has moved; without it the click could land at
    // the old place.
    x11(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(x), QString::number(y),
                                    QStringLiteral("click"), QStringLiteral("1")});
}

void EndToEndTest::doubleClickAt(const QPoint& point)
{
    // Both clicks go out in one xdotool call, 80 milliseconds apart, so the time to start a second
    // process cannot stretch them into two single clicks.
    x11(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(point.x()),
                                    QString::number(point.y()), QStringLiteral("click"), QStringLiteral("--repeat"),
                                    QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
}

void EndToEndTest::typeText(const QString& text)
{
    x11(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), text});
}

void EndToEndTest::key(const QString& name)
{
    x11(QStringLiteral("xdotool"), {QStringLiteral("key"), name});
}

void EndToEndTest::signIn(qint64 pid, const QString& account, const QString& password)
{
    QString window;
    // The lambda assigns as it tests, so window holds the id once the wait succeeds. A failure
    // here returns from signIn only; the calling test goes on.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !(window = visibleWindowOf(pid)).isEmpty(); })) << "no sign-in window";
    // SetUp starts no window manager that would hand out the keyboard focus, so the window is
    // given it explicitly before typing.
    x11(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    clickAt(kAccountEdit.x(), kAccountEdit.y());
    typeText(account);
    clickAt(kPasswordEdit.x(), kPasswordEdit.y());
    typeText(password);
    x11(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
}

// The main window is known by its size alone, so this works only on the default 1920x1080 screen.
bool EndToEndTest::waitForMainWindow(qint64 pid)
{
    return testsupport::WaitUntil([&] { return !visibleWindowSized(pid, QStringLiteral("1920x1080")).isEmpty(); });
}

// A screen that never settles fails the test but does not stop it: the picture is still saved.
void EndToEndTest::screenshot(const QString& name, const QRect& settledArea)
{
    EXPECT_TRUE(waitForStill(settledArea)) << "the screen kept changing before " << name.toStdString();
    const QImage screen = grabScreen();
    EXPECT_TRUE(screen.save(ScreenshotFolder() + QLatin1Char('/') + name));
}

bool EndToEndTest::waitForStill(const QRect& area)
{
    return testsupport::WaitForStill([this] { return grabScreen(); }, area);
}

bool EndToEndTest::waitForRedrawn(const QImage& before, const QRect& area)
{
    return testsupport::WaitForRedrawn([this] { return grabScreen(); }, before, area);
}

bool EndToEndTest::clickAndWaitForRedrawn(const QPoint& place, const QRect& area)
{
    // Grabbed before the click: a quick redraw would otherwise already be in the picture and the
    // wait would see no change.
    const QImage before = grabScreen();
    clickAt(place.x(), place.y());
    // Without an area, a 120x40 rectangle around the place is watched: a click at (100, 100)
    // watches x 40 to 159 and y 80 to 119.
    return waitForRedrawn(before, area.isEmpty() ? QRect(place - QPoint(60, 20), QSize(120, 40)) : area);
}

bool EndToEndTest::waitForDialogCount(const ChildProcess& program, size_t count)
{
    return testsupport::WaitUntil([&] { return dialogWindows(program.process).size() == count; });
}

void EndToEndTest::screenshotBeside(const QString& name, const QImage& beside)
{
    const QImage screen = grabScreen();
    ASSERT_FALSE(screen.isNull());
    const QImage page = beside.scaledToHeight(screen.height(), Qt::SmoothTransformation);
    // The page keeps its proportions: one of 400x600 becomes 720x1080 beside a 1920x1080 screen,
    // and the whole picture is 2640x1080.
    QImage both(screen.width() + page.width(), screen.height(), QImage::Format_RGB32);
    both.fill(Qt::darkGray);
    QPainter painter(&both);
    painter.drawImage(0, 0, screen);
    painter.drawImage(screen.width(), 0, page);
    painter.end();
    EXPECT_TRUE(both.save(ScreenshotFolder() + QLatin1Char('/') + name));
}

int EndToEndTest::printedPages(const ChildProcess& program, const QString& pdf, const QString& screenshotName)
{
    // The printer writes the file's trailer last; the progress dialog closes once all is out.
    if (!testsupport::WaitUntil([&] {
            return testsupport::ReadAll(pdf).trimmed().endsWith("%%EOF") && dialogWindow(program.process).isEmpty();
        }))
        return 0;
    // A wait that runs out and a file without pages both give 0. A blank first page fails the
    // test, yet the screenshot is kept and the pages are counted.
    const auto pages = testsupport::RenderedPages(pdf, 40);
    if (pages.empty()) return 0;
    EXPECT_FALSE(testsupport::InkBox(pages.front()).isEmpty()) << "the first printed page is blank";
    screenshotBeside(screenshotName, pages.front());
    return int(pages.size());
}

QImage EndToEndTest::grabScreen()
{
    // A file of this test process's own: tests running side by side share the folder.
    const QString file = ScreenshotFolder() + QStringLiteral("/.grab-%1.png").arg(QCoreApplication::applicationPid());
    x11(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), file});
    // The image is read completely here, so the file can go at once. When import wrote nothing the
    // image is null, which callers must expect.
    QImage image(file);
    QFile::remove(file);
    return image;
}

QRect EndToEndTest::FindColourBounds(const QImage& image, QRgb colour, const QRect& area)
{
    QRect found;
    // Clipping keeps pixel() within the image; a null image leaves nothing to scan and the result
    // stays empty.
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            // The mask drops the alpha byte, so only red, green and blue are compared. Matches at
            // (10, 5) and (14, 9) give the 5x5 rectangle at (10, 5), whatever colours lie between
            // them.
            if ((image.pixel(x, y) & 0xffffff) == (colour & 0xffffff))
                found |= QRect(x, y, 1, 1);
        }
    }
    return found;
}

QPoint EndToEndTest::FindColour(const QImage& image, QRgb colour, const QRect& area)
{
    const QRect found = FindColourBounds(image, colour, area);
    // This is the centre of the bounds, (12, 7) for a 5x5 rectangle at (10, 5); in a ring or in
    // scattered pixels that point may have another colour.
    return found.isNull() ? QPoint() : found.center();
}

std::vector<QRect> EndToEndTest::dialogWindows(const QProcess& child)
{
    const QStringList windows = x11(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                                QStringLiteral("--pid"), QString::number(child.processId())})
                                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    std::vector<QRect> dialogs;
    for (const QString& window : windows) {
        const QRect geometry = windowGeometry(window);
        // A window that closed since the search has an empty geometry and is left out. The main
        // window is told apart only by its size, so menus and drop-down lists count as dialogs
        // too.
        if (!geometry.isEmpty() && geometry.size() != QSize(1920, 1080))
            dialogs.push_back(geometry);
    }
    return dialogs;
}

QRect EndToEndTest::windowGeometry(const QString& window)
{
    const QString shell = x11(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    // The output has lines such as "WIDTH=960". The key is compared together with its equals sign,
    // and a missing one gives 0, so an unknown window ends up as an empty rectangle.
    auto value = [&shell](const char* key) {
        for (const QString& line : shell.split(QLatin1Char('\n'))) {
            if (line.startsWith(QLatin1String(key) + QLatin1Char('=')))
                return line.section(QLatin1Char('='), 1).toInt();
        }
        return 0;
    };
    return QRect(value("X"), value("Y"), value("WIDTH"), value("HEIGHT"));
}

bool EndToEndTest::waitForKeyboardOn(const QRect& geometry)
{
    return testsupport::WaitUntil(
        [&] { return windowGeometry(x11(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")})) == geometry; });
}

QRect EndToEndTest::dialogWindow(const QProcess& child)
{
    const std::vector<QRect> dialogs = dialogWindows(child);
    // With several open, this is the one xdotool lists first; a test that must tell them apart
    // needs dialogWindows.
    return dialogs.empty() ? QRect() : dialogs.front();
}

void EndToEndTest::clickFace(QRgb face, const QRect& area, const char* what)
{
    QPoint point;
    // Each poll looks at a fresh screen and leaves its find in point. When the wait fails the
    // assertion returns, so the null point is not clicked.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !(point = FindColour(grabScreen(), face, area)).isNull(); }))
        << what << " not on the screen";
    clickAt(point.x(), point.y());
}

QRect EndToEndTest::waitForDialog(const ChildProcess& program, const char* what)
{
    QRect dialog;
    QRect seen;
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        // Two polls in a row must agree. A dialog first seen at (0, 0) and then moved to (480,
        // 233) is accepted only when the next poll finds it at (480, 233) again.
        dialog = seen;
        seen = dialogWindow(program.process);
        return !seen.isEmpty() && seen == dialog;
    })) << what
        << " did not open";
    return dialog;
}

bool EndToEndTest::waitUntilClosed(const ChildProcess& program)
{
    return testsupport::WaitUntil([&] { return dialogWindow(program.process).isEmpty(); });
}

void EndToEndTest::keepEvidence(const std::string& testName)
{
    const QString stem = ScreenshotFolder() + QLatin1Char('/') + QString::fromStdString(testName);
    const QImage screen = grabScreen();
    if (!screen.isNull())
        screen.save(stem + QStringLiteral(".failed.png"));
    QSaveFile requests(stem + QStringLiteral(".requests.txt"));
    // Gives up silently, as an assertion here would report a failure from within a failure report.
    if (!requests.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    for (const standin::RecordedRequest& request : service.requests()) {
        // An entry begins with a line such as "POST /users/login", and its fields follow indented,
        // one per line, as name=value.
        std::string line = request.method + " " + request.target;
        for (const standin::FormField& field : request.fields)
            line += "\n    " + field.name + "=" + request.text(field.name).value_or(field.value);
        // Of an uploaded file only the name and size are noted, which keeps the list readable as
        // text.
        for (const standin::UploadPart* file : request.files())
            line += "\n    " + file->name + ": file \"" + file->fileName + "\", " + std::to_string(file->content.size()) + " bytes";
        line += "\n";
        requests.write(line.data(), qint64(line.size()));
    }
    // QSaveFile puts the file in its place only on commit, so a half-written list is not left
    // under the final name.
    requests.commit();
}

}  // namespace e2etest
