#include "shell/LiveShellServices.h"

#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "webservice/CWebServiceClient.h"
#include "webservice/SessionEnding.h"
#include "shell/StartupDataLoad.h"

#include <QDir>

namespace {
const QString kProgramVersion = QStringLiteral("2.0.4.0");
}

LiveShellServices::LiveShellServices() = default;

LiveShellServices::~LiveShellServices()
{
    setSessionEndHandler({});
}

QString LiveShellServices::currentVersion()
{
    return kProgramVersion;
}

QString LiveShellServices::queryNewVersion(const QString& version)
{
    // Until the update client is part of the program, the answer is "this version is the newest".
    return QStringLiteral("V%1_0#0").arg(version);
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
    return false;
}

void LiveShellServices::cancelDownload()
{
    theWebClient.m_bCancelDownload = true;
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
    return QDir::cleanPath(theCommonTool.GetExePath());
}

int LiveShellServices::login(const QString& mobile, const QString& password, UserInfo& user, QString& message)
{
    return theWebClient.Login(mobile, password, QStringLiteral("5"), &user, &message);
}

void LiveShellServices::logout(int userId)
{
    theWebClient.Logout(userId);
}

RememberedSignIn LiveShellServices::readLoginInfo()
{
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
    LoginInfo& info = theConfig.m_LoginInfo;
    info.UserName = signIn.userName;
    info.PassWord = signIn.password;
    info.SaveUserName = signIn.saveUserName ? 1 : 0;
    info.SavePassWord = signIn.savePassword ? 1 : 0;
    theConfig.WriteLoginInfo();
}

int LiveShellServices::hasWait(bool&)
{
    return -1;
}

void LiveShellServices::reloadSettingsSet(int)
{
}

void LiveShellServices::runStartupDataLoad()
{
    StartupDataLoad load;
    load.run();
    m_titleVersion = load.titleVersion();
}

void LiveShellServices::finishDocument()
{
    StartupDataLoad::Finish(m_titleVersion);
}

void LiveShellServices::setSessionEndHandler(std::function<void()> handler)
{
    webservice::SetCloseRequestHook(std::move(handler));
}

bool LiveShellServices::runAccountDialog(AccountDialog, QWidget*)
{
    return false;
}
