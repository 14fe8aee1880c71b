// The keyboard's return after a dialog on a real X server (no window manager, so the program's
// own activation requests are all that moves the keyboard): a user who went to another program
// while the dialog was up keeps that program in front.
#include "uikit/KeyboardReturn.h"

#include "support/Waits.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QProcess>
#include <QVBoxLayout>

namespace {

QString X11(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(testsupport::kPatientMs))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString FocusedXWindow()
{
    return X11(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")});
}

// Another program's window: xmessage.
class OtherProgram {
public:
    OtherProgram()
    {
        m_process.start(QStringLiteral("xmessage"), {QStringLiteral("-geometry"), QStringLiteral("+700+500"), QStringLiteral("other")});
        m_process.waitForStarted(testsupport::kPatientMs);
        // xmessage names no process on its window; the server runs no other xmessage.
        testsupport::WaitUntil([&] {
            m_window = X11(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"), QStringLiteral("Xmessage")})
                           .section(QLatin1Char('\n'), 0, 0);
            return !m_window.isEmpty() || m_process.state() != QProcess::Running;
        });
    }
    ~OtherProgram()
    {
        m_process.kill();
        m_process.waitForFinished(testsupport::kPatientMs);
    }
    const QString& window() const { return m_window; }
    void TakeKeyboard() const { X11(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), m_window}); }

private:
    QProcess m_process;
    QString m_window;
};

class KeyboardReturnOnX : public testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server (run through tests/support/on-x-screen)";
        window.setLayout(new QVBoxLayout);
        window.layout()->addWidget(field);
        window.setGeometry(50, 50, 300, 100);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return window.isActiveWindow(); }));
        field->setFocus();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return field->hasFocus(); }));
    }

    // A modal dialog of the program, up and active.
    void OpenDialog()
    {
        dialog.setParent(&window, Qt::Dialog);
        dialog.setModal(true);
        dialog.setGeometry(100, 100, 200, 80);
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return dialog.isActiveWindow(); }));
    }

    QWidget window;
    QLineEdit* field = new QLineEdit(&window);
    QDialog dialog;
};

}  // namespace

TEST_F(KeyboardReturnOnX, AnotherProgramTakenToDuringTheDialogKeepsTheKeyboard)
{
    const OtherProgram other;
    ASSERT_FALSE(other.window().isEmpty()) << "xmessage did not show";
    {
        const KeyboardReturn back;
        OpenDialog();
        other.TakeKeyboard();
        ASSERT_TRUE(testsupport::WaitUntil([] { return QGuiApplication::focusWindow() == nullptr; }));
        dialog.hide();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !dialog.isVisible(); }));
    }
    // Whatever the program asked of the server is there before the server is asked who has the keyboard.
    QApplication::processEvents();
    QGuiApplication::sync();
    EXPECT_EQ(FocusedXWindow(), other.window());
    EXPECT_FALSE(window.isActiveWindow());
    // The field is still the one to have the keyboard when the user comes back.
    EXPECT_EQ(window.focusWidget(), field);
}

TEST_F(KeyboardReturnOnX, ADialogLeftInTheProgramGivesTheKeyboardBackToItsControl)
{
    const OtherProgram other;
    {
        const KeyboardReturn back;
        OpenDialog();
        dialog.hide();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !dialog.isVisible(); }));
    }
    EXPECT_TRUE(testsupport::WaitUntil([&] { return window.isActiveWindow() && field->hasFocus(); }));
}
