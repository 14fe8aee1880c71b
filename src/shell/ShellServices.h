#pragma once
// Everything the shell asks of the configuration, tool and web objects, gathered behind one
// interface. The program runs with LiveShellServices; the shell's own tests drive its screens
// with a scripted implementation. Methods marked thread-safe are also called by the toolbar's
// background requests.

#include "foundation/UserInfo.h"

#include <QString>
#include <functional>

class QWidget;

// The remembered sign-in of the settings file. The password only ever travels to the keyring.
struct RememberedSignIn
{
    QString userName;
    QString password;
    bool saveUserName = false;
    bool savePassword = false;
};

// Account dialogs opened from the sign-in dialog and the toolbar's user menu.
enum class AccountDialog
{
    ForgottenPassword,
    Activation,
    CompanyRegistration,
    OwnAccount,
    ChangePassword,
};

class ShellServices
{
public:
    virtual ~ShellServices() = default;

    // Why the configured service or update address must not be used (it is neither https:// nor
    // http:// to this computer); empty when both may be.
    virtual QString refusedAddressMessage() = 0;
    // The program's own version, "2.0.4.0".
    virtual QString currentVersion() = 0;
    // The update service's version answer; empty on any failure. Thread-safe.
    virtual QString queryNewVersion(const QString& version) = 0;
    // The update texts shared with the update dialog.
    virtual void setUpdateSize(const QString& size) = 0;
    virtual void setUpdateVersion(const QString& version) = 0;
    // Runs the update dialog modally; true when it ended with OK. A dialog the user closed has
    // stopped its download and waited for it.
    virtual bool runUpdateDialog() = 0;

    // Display scale handed to the tool object (values below 1.0 are ignored there).
    virtual void setDpiScale(double scale) = 0;
    // On-line test. Thread-safe.
    virtual bool isNetworkConnected() = 0;
    // True when the whole text is a mobile number; otherwise fills error.
    virtual bool checkMobileNumber(const QString& text, QString& error) = 0;
    // The program folder (the executable's folder), without a trailing separator.
    virtual QString exePath() = 0;

    // /users/login; fills user and message, returns the answer's code. Called on the GUI thread:
    // the request runs on a worker while the window keeps painting, the access token and the
    // login key are stored back on the GUI thread.
    virtual int login(const QString& mobile, const QString& password, UserInfo& user, QString& message) = 0;
    // /users/logout with the user's id (0 when nobody signed in); the answer is not looked at.
    virtual void logout(int userId) = 0;
    virtual RememberedSignIn readLoginInfo() = 0;
    virtual void writeLoginInfo(const RememberedSignIn& signIn) = 0;
    // False when no desktop keyring takes passwords: then only the account is remembered. May
    // wait briefly for the keyring the first time.
    virtual bool canRememberPasswords() = 0;

    // /agent/bill/hasWait; sets waiting only on success. Thread-safe.
    virtual int hasWait(bool& waiting) = 0;
    // /setups/selInvoiceSetups for the company; the code is not examined.
    virtual void reloadSettingsSet(int orgId) = 0;

    // The document's start-up data load, and its clean-up when the main window closes.
    virtual void runStartupDataLoad() = 0;
    virtual void finishDocument() = 0;

    // Called, on the thread that received it, when an answer ends the sign-in, with the text of
    // its box; the handler only posts (the main window shows the box, then closes).
    virtual void setSessionEndHandler(std::function<void(const QString& boxText)> handler) = 0;

    // Runs an account dialog modally; true when it ended with OK.
    virtual bool runAccountDialog(AccountDialog dialog, QWidget* parent) = 0;
};
