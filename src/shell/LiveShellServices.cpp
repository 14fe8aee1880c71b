/*
 * Answers the shell's service calls by passing them on to the shared objects theWebClient,
 * theConfig and theCommonTool, and runs the account and update dialogs modally. Little is kept
 * here: the remembered sign-in lives in theConfig, and the only member is the title version that
 * runStartupDataLoad leaves for finishDocument. Login is the one call that moves its web request
 * off the calling thread through RunWithoutFreezing, then applies the answer once it is back.
 */
#include "shell/LiveShellServices.h"

#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "platform/PasswordVault.h"
#include "webservice/CWebServiceClient.h"
#include "webservice/SessionEnding.h"
#include "shell/CCDlgLoginRegistrOrg.h"
#include "shell/CCDlgUserInfo.h"
#include "shell/CCUpdateDlg.h"
#include "shell/CDlgLoginForgetPWD.h"
#include "shell/CDlgLoginRegisterUser.h"
#include "shell/CDlgToobarChangePWD.h"
#include "shell/CMainFrame.h"
#include "shell/RunWithoutFreezing.h"
#include "shell/StartupDataLoad.h"
#include "shell/WorkPage.h"

#include <QDir>

namespace {

// Tells every open work page of the main window that the signed-in user's data changed.
void AnnounceUserDataChange(QWidget* insideMainWindow)
{
    // A null parent, or one whose top-level window is not the main frame, ends quietly with nobody
    // told.
    auto* frame = insideMainWindow ? qobject_cast<CMainFrame*>(insideMainWindow->window()) : nullptr;
    if (!frame)
        return;
    // Pages are numbered from 1 to 6. A number without a page, or with one that is no WorkPage,
    // yields null from the cast and is passed over.
    for (int number = 1; number <= 6; ++number) {
        if (auto* page = dynamic_cast<WorkPage*>(frame->page(number)))
            page->userDataChanged();
    }
}

}  // namespace

LiveShellServices::LiveShellServices() = default;

LiveShellServices::~LiveShellServices()
{
    // An empty handler replaces the current one, so a session that ends after this object is gone
    // does not call into what the old handler captured.
    setSessionEndHandler({});
}

QString LiveShellServices::currentVersion()
{
    return CWebServiceClient::GetCurrVersion();
}

QString LiveShellServices::refusedAddressMessage()
{
    return CWebServiceClient::RefusedAddressMessage();
}

QString LiveShellServices::queryNewVersion(const QString& version)
{
    return theWebClient.QueryNewVersion(version);
}

void LiveShellServices::setUpdateSize(const QString& size)
{
    theCommonTool.m_strUpdateSize = size;
}

void LiveShellServices::setUpdateVersion(const QString& version)
{
    theCommonTool.m_strUpdateVersion = version;
}

bool LiveShellServices::runUpdateDialog()
{
    CCUpdateDlg dialog;
    return dialog.exec() == QDialog::Accepted;
}

void LiveShellServices::setDpiScale(double scale)
{
    theCommonTool.SetDpiScale(scale);
}

bool LiveShellServices::isNetworkConnected()
{
    return theCommonTool.IsNetworkConnected();
}

bool LiveShellServices::checkMobileNumber(const QString& text, QString& error)
{
    return theCommonTool.CheckMobileNumber(text, error) != 0;
}

QString LiveShellServices::exePath()
{
    // Cleaning removes doubled separators, dot segments and a trailing slash: "/opt/app/bin/../"
    // becomes "/opt/app".
    return QDir::cleanPath(theCommonTool.GetExePath());
}

int LiveShellServices::login(const QString& mobile, const QString& password, UserInfo& user, QString& message)
{
    // The key is looked up before the request starts, and the lambda holds copies of all three
    // strings, so the worker shares no local with this call.
    const QString key = CWebServiceClient::RememberedLoginKey(mobile);
    const auto answer = RunWithoutFreezing<CWebServiceClient::LoginAnswer>(
        [mobile, password, key] { return theWebClient.RequestLogin(mobile, password, QStringLiteral("5"), key); });
    // An answer that could not be parsed leaves the caller's message as it was.
    if (answer.parsed)
        message = answer.msg;
    // Both calls get every answer, refused ones included, and run after the request has finished.
    // The caller learns the outcome from the returned code.
    CWebServiceClient::ApplyLoginUser(answer, user);
    CWebServiceClient::StoreLogin(answer);
    return answer.code;
}

void LiveShellServices::logout(int userId)
{
    theWebClient.Logout(userId);
}

RememberedSignIn LiveShellServices::readLoginInfo()
{
    // The shared record is filled first and then copied, so later changes to it do not reach the
    // returned value. Any nonzero flag reads as true.
    theConfig.ReadLoginInfo();
    const LoginInfo& info = theConfig.m_LoginInfo;
    RememberedSignIn remembered;
    remembered.userName = info.UserName;
    remembered.password = info.PassWord;
    remembered.saveUserName = info.SaveUserName != 0;
    remembered.savePassword = info.SavePassWord != 0;
    return remembered;
}

void LiveShellServices::writeLoginInfo(const RememberedSignIn& signIn)
{
    // This is a reference, so the shared record itself changes before it is written, and its
    // fields not named here keep their values.
    LoginInfo& info = theConfig.m_LoginInfo;
    info.UserName = signIn.userName;
    info.PassWord = signIn.password;
    info.SaveUserName = signIn.saveUserName ? 1 : 0;
    info.SavePassWord = signIn.savePassword ? 1 : 0;
    theConfig.WriteLoginInfo();
}

bool LiveShellServices::canRememberPasswords()
{
    // An entry nobody stores: a keyring that answers says it is not there.
    const platform::VaultReadResult probe = platform::CurrentPasswordVault().read(QStringLiteral("Talvorium keyring probe"));
    return probe.status != platform::VaultStatus::Unavailable;
}

int LiveShellServices::hasWait(bool& waiting)
{
    // The web call needs these two arguments, but the shell only wants the yes or no and the code,
    // so their contents are dropped.
    std::map<int, int> waitingByCompany;
    QString message;
    return theWebClient.HasWait(waiting, waitingByCompany, message);
}

void LiveShellServices::reloadSettingsSet(int orgId)
{
    theWebClient.SelInvoiceSetups(orgId);
}

void LiveShellServices::runStartupDataLoad()
{
    // The load object ends with this call; only its title version is kept. finishDocument called
    // before any load would pass an empty string.
    StartupDataLoad load;
    load.run();
    m_titleVersion = load.titleVersion();
}

void LiveShellServices::finishDocument()
{
    StartupDataLoad::Finish(m_titleVersion);
}

void LiveShellServices::setSessionEndHandler(std::function<void(const QString& boxText)> handler)
{
    webservice::SetSessionEndAnnouncer(std::move(handler));
}

bool LiveShellServices::runAccountDialog(AccountDialog dialog, QWidget* parent)
{
    // Each case has its own scope, so just the requested dialog is built, and it is destroyed as
    // soon as its exec returns. True means the user accepted it.
    switch (dialog) {
    case AccountDialog::ForgottenPassword: {
        CDlgLoginForgetPWD forgotten(parent);
        return forgotten.exec() == QDialog::Accepted;
    }
    case AccountDialog::Activation: {
        CDlgLoginRegisterUser activation(parent);
        return activation.exec() == QDialog::Accepted;
    }
    case AccountDialog::CompanyRegistration: {
        CCDlgLoginRegistrOrg registration(parent);
        return registration.exec() == QDialog::Accepted;
    }
    case AccountDialog::OwnAccount: {
        // The callback can run while the dialog is still open, and it finds the main window
        // through parent, which must therefore outlive the dialog.
        CCDlgUserInfo ownAccount([parent] { AnnounceUserDataChange(parent); }, parent);
        return ownAccount.exec() == QDialog::Accepted;
    }
    case AccountDialog::ChangePassword: {
        CDlgToobarChangePWD change(theCurrentUser.mobile, parent);
        return change.exec() == QDialog::Accepted;
    }
    }
    // Reached only by a value outside the cases above.
    return false;
}
