/*
 * Declares the implementation of ShellServices that reaches the program's shared objects and opens
 * its dialogs, so callers can work through the interface alone. One value passes between calls:
 * runStartupDataLoad stores it and finishDocument uses it, so they run in that order.
 */
#pragma once
// The shell's services as the running program has them: the tool object, the configuration
// object and the web object.

#include "shell/ShellServices.h"


class LiveShellServices : public ShellServices
{
public:
    LiveShellServices();
    // Clears the session-end handler, so what a handler captured must stay alive until then or
    // until another is set.
    ~LiveShellServices() override;

    QString refusedAddressMessage() override;
    QString currentVersion() override;
    QString queryNewVersion(const QString& version) override;
    void setUpdateSize(const QString& size) override;
    void setUpdateVersion(const QString& version) override;
    bool runUpdateDialog() override;

    void setDpiScale(double scale) override;
    bool isNetworkConnected() override;
    bool checkMobileNumber(const QString& text, QString& error) override;
    QString exePath() override;

    int login(const QString& mobile, const QString& password, UserInfo& user, QString& message) override;
    void logout(int userId) override;
    RememberedSignIn readLoginInfo() override;
    void writeLoginInfo(const RememberedSignIn& signIn) override;
    bool canRememberPasswords() override;

    int hasWait(bool& waiting) override;
    void reloadSettingsSet(int orgId) override;

    void runStartupDataLoad() override;
    void finishDocument() override;

    void setSessionEndHandler(std::function<void(const QString& boxText)> handler) override;
    bool runAccountDialog(AccountDialog dialog, QWidget* parent) override;

private:
    // Empty until the first startup load has run.
    QString m_titleVersion;
};
