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

#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace e2etest {

// Where things are on the 1920x1080 screen: the sign-in dialog is 960x614 and centred, the main
// window fills the screen with its close button in the toolbar's top right corner.
inline constexpr QPoint kAccountEdit(1193, 420);
inline constexpr QPoint kPasswordEdit(1193, 502);
inline constexpr QPoint kSignInClose(1405, 253);
inline constexpr QPoint kMainWindowClose(1897, 15);

// The folder of the screenshots, made when missing.
QString ScreenshotFolder();

// One process of the test, killed when the test ends.
struct ChildProcess
{
    QProcess process;
    ~ChildProcess();
};

class EndToEndTest : public ::testing::Test
{
protected:
    // withDemoData: the stand-in starts with its demo agency, companies and users; screen: the
    // size of the Xvfb screen (the places above are those of the 1920x1080 screen).
    explicit EndToEndTest(bool withDemoData = false, QSize screen = QSize(1920, 1080));
    ~EndToEndTest() override;

    void SetUp() override;
    void TearDown() override;

    // keepErrors: the program's standard error is kept for the test to read instead of passed on.
    // Otherwise it is passed on, and the test fails at its end when the program wrote a warning
    // of Qt's file engines there.
    void startProgram(ChildProcess& child, bool keepErrors = false);

    // Runs an X11 tool against the test's display; its standard output.
    QString x11(const QString& program, const QStringList& arguments);

    QString visibleWindowOf(const QProcess& child) { return visibleWindowOf(child.processId()); }
    QString visibleWindowOf(qint64 pid);

    // A visible window of the process with exactly that size, or an empty text.
    QString visibleWindowSized(const QProcess& child, const QString& size) { return visibleWindowSized(child.processId(), size); }
    QString visibleWindowSized(qint64 pid, const QString& size);

    void clickAt(int x, int y);
    void doubleClickAt(const QPoint& point);
    // Clicks a place given relative to a dialog's top left corner.
    void clickIn(const QRect& dialog, int x, int y) { clickAt(dialog.x() + x, dialog.y() + y); }
    void typeText(const QString& text);
    void key(const QString& name);

    // Types the account and password into the sign-in dialog of the started program and confirms.
    void signIn(const ChildProcess& program, const QString& account, const QString& password)
    {
        signIn(program.process.processId(), account, password);
    }
    void signIn(qint64 pid, const QString& account, const QString& password);

    // Waits for the full-screen main window; false when it did not come.
    bool waitForMainWindow(const ChildProcess& program) { return waitForMainWindow(program.process.processId()); }
    bool waitForMainWindow(qint64 pid);

    // Keeps the screen once the program has finished drawing it (in the area given, else
    // everywhere; an area leaves out what moves on its own, such as a countdown).
    void screenshot(const QString& name, const QRect& settledArea = {});

    // Waits until the screen (or the area of it) has stopped changing: what the program was
    // drawing there is drawn.
    bool waitForStill(const QRect& area = {});

    // Waits until the area (the whole screen when empty) shows something else than before and
    // has stopped changing.
    bool waitForRedrawn(const QImage& before, const QRect& area = {});

    // Clicks the place and waits until the area around it (or the area given) was drawn anew.
    bool clickAndWaitForRedrawn(const QPoint& place, const QRect& area = {});

    // Waits until the process shows that many windows besides its main window (a dialog, a menu,
    // a drop-down list); false when it did not.
    bool waitForDialogCount(const ChildProcess& program, size_t count);

    // A screenshot with a picture (a printed page) beside it, scaled to the screen's height.
    void screenshotBeside(const QString& name, const QImage& beside);

    // Waits until the program printed the whole PDF file (TALVORIUM_PRINT_TO_PDF) and closed its
    // dialogs, then keeps a screenshot with the first printed page beside it; the number of
    // printed pages, 0 when nothing was printed.
    int printedPages(const ChildProcess& program, const QString& pdf, const QString& screenshotName);

    // A screenshot of the whole screen.
    QImage grabScreen();

    // The bounds of the pixels of exactly that colour inside the area; empty when there are none.
    static QRect FindColourBounds(const QImage& image, QRgb colour, const QRect& area);

    // The centre of the pixels of exactly that colour inside the area (a flat picture face);
    // a null point when there are none.
    static QPoint FindColour(const QImage& image, QRgb colour, const QRect& area);

    // The geometries of the visible windows of the process other than its full-screen main
    // window (its open dialogs).
    std::vector<QRect> dialogWindows(const QProcess& child);

    // Where an X window stands on the screen; empty when it is unknown.
    QRect windowGeometry(const QString& window);

    // Waits until the keyboard goes to the window at that geometry (a dialog that a click has
    // just activated); false when it did not.
    bool waitForKeyboardOn(const QRect& geometry);

    // The geometry of an open dialog of the process; empty when there is none.
    QRect dialogWindow(const QProcess& child);

    // Waits for a flat picture face in the area and clicks its centre.
    void clickFace(QRgb face, const QRect& area, const char* what);

    // Waits for a dialog of the program standing at its place (a dialog may be placed once it
    // shows); its geometry (empty, with a failure, when none came).
    QRect waitForDialog(const ChildProcess& program, const char* what);

    bool waitUntilClosed(const ChildProcess& program);

    ChildProcess xvfb;
    standin::StandinServer service;
    const QSize screenSize;
    QString display;
    QProcessEnvironment environment;

private:
    // The screen and the stand-in's requests at a test's first failure, beside the screenshots.
    // Runs inside GoogleTest's failure report, so it asserts nothing.
    void keepEvidence(const std::string& testName);

    QString programErrors;  // what the programs started without keepErrors wrote to standard error

    // Declared last: it goes first, while what it keeps still stands.
    std::unique_ptr<testsupport::FailureEvidence> evidence;
};

}  // namespace e2etest
