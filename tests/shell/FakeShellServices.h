/*
 * Runs the shell against the ShellServices interface without a service behind it. A test sets the
 * public answer fields, lets the shell act, and then reads the captured arguments or the journal
 * that calls() copies out. Overrides that go through record() leave their name in that journal, in
 * the order they ran on whatever thread; the plain getters and the update size and version setters
 * leave no entry there, so those setters are checked by their fields.
 */
#pragma once
// A scripted stand-in for the shell's services: answers as the test sets them and records every
// call in order, so the shell's screens can be driven without the service.

#include "shell/ShellServices.h"
#include "support/TestPaths.h"

#include <QRegularExpression>
#include <QStringList>
#include <atomic>
#include <mutex>

// Only the journal and the atomic fields may be touched while another thread is calling in. The
// strings, user records and plain flags have no lock, so set them before the shell starts work and
// read them once it has finished.
class FakeShellServices : public ShellServices
{
public:
    // Scripted answers.
    QString addressRefusal;
    QString versionAnswer = QStringLiteral("V2.0.4.0_0#35");
    bool updateDialogAccepted = false;
    // Atomic, like the two hasWait fields below, so a test can change it while a worker of the
    // shell is reading it.
    std::atomic<bool> online{true};
    int loginCode = 0;
    UserInfo loginUser;
    QString loginMessage = QStringLiteral("成功");
    RememberedSignIn remembered;
    std::atomic<int> hasWaitCode{0};
    std::atomic<bool> hasWaitAnswer{false};
    bool accountDialogAccepted = false;
    bool keyringAvailable = true;

    // What was asked.
    QStringList calls() const
    {
        // The copy is made under the lock, so a list already handed out does not change when a
        // worker records another call.
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    int count(const QString& call) const { return calls().count(call); }
    RememberedSignIn written;
    QString lastLoginMobile;
    QString lastLoginPassword;
    // Stays -1 until logout() runs, which tells a sign-out for user 0 from no sign-out at all.
    int lastLogoutUser = -1;
    QString updateSize;
    QString updateVersion;
    // Empty until the main window installs its handler; a test calls it to play a session that has
    // ended.
    std::function<void(const QString& boxText)> sessionEndHandler;

    QString refusedAddressMessage() override { return addressRefusal; }
    QString currentVersion() override { return QStringLiteral("2.0.4.0"); }
    QString queryNewVersion(const QString&) override
    {
        record(QStringLiteral("queryNewVersion"));
        return versionAnswer;
    }
    void setUpdateSize(const QString& size) override { updateSize = size; }
    void setUpdateVersion(const QString& version) override { updateVersion = version; }
    bool runUpdateDialog() override
    {
        record(QStringLiteral("runUpdateDialog"));
        return updateDialogAccepted;
    }
    void setDpiScale(double) override { record(QStringLiteral("setDpiScale")); }
    bool isNetworkConnected() override { return online; }
    bool checkMobileNumber(const QString& text, QString& error) override
    {
        // Eleven digits with nothing around them: 13800000001 passes, while 12800000001 fails on
        // its second digit. The error text is written only on refusal.
        static const QRegularExpression pattern(QStringLiteral("^1[3-9][0-9]{9}$"));
        if (pattern.match(text).hasMatch())
            return true;
        error = QStringLiteral("手机号格式不正确");
        return false;
    }
    QString exePath() override { return testpaths::BinDir(); }
    int login(const QString& mobile, const QString& password, UserInfo& user, QString& message) override
    {
        record(QStringLiteral("login"));
        lastLoginMobile = mobile;
        lastLoginPassword = password;
        user = loginUser;
        message = loginMessage;
        return loginCode;
    }
    void logout(int userId) override
    {
        record(QStringLiteral("logout"));
        lastLogoutUser = userId;
    }
    RememberedSignIn readLoginInfo() override
    {
        record(QStringLiteral("readLoginInfo"));
        return remembered;
    }
    void writeLoginInfo(const RememberedSignIn& signIn) override
    {
        record(QStringLiteral("writeLoginInfo"));
        written = signIn;
    }
    bool canRememberPasswords() override
    {
        record(QStringLiteral("canRememberPasswords"));
        return keyringAvailable;
    }
    int hasWait(bool& waiting) override
    {
        record(QStringLiteral("hasWait"));
        // A failing code leaves the caller's flag as it was, so a test can see what the shell does
        // with its earlier value.
        if (hasWaitCode == 0)
            waiting = hasWaitAnswer;
        return hasWaitCode;
    }
    void reloadSettingsSet(int) override { record(QStringLiteral("reloadSettingsSet")); }
    void runStartupDataLoad() override { record(QStringLiteral("runStartupDataLoad")); }
    void finishDocument() override { record(QStringLiteral("finishDocument")); }
    void setSessionEndHandler(std::function<void(const QString& boxText)> handler) override { sessionEndHandler = std::move(handler); }
    bool runAccountDialog(AccountDialog, QWidget*) override
    {
        record(QStringLiteral("runAccountDialog"));
        return accountDialogAccepted;
    }

    // Public so that a test can put its own events, such as a restart, into the same ordered
    // journal as the service calls.
    void record(const QString& call)
    {
        std::lock_guard lock(m_mutex);
        m_calls << call;
    }

private:
    // Mutable because calls() is const and still has to lock.
    mutable std::mutex m_mutex;
    QStringList m_calls;
};
