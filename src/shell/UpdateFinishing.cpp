#include "shell/UpdateFinishing.h"

#include "foundation/CGlobalConfig.h"
#include "foundation/UserInfo.h"
#include "webservice/CWebServiceClient.h"

#include <QFile>
#include <QProcess>
#include <cstdio>
#include <cstdlib>

UpdateFinishing UpdateFinishing::ForProgram()
{
    UpdateFinishing finishing;
    finishing.startInstaller = &UpdateFinishing::StartDetachedInstaller;
    // A forced update runs before the sign-in: with no session there is nobody to sign out, and
    // the service's "not signed in" answer would end the run with a false expired-session box.
    const bool hasSession = !theConfig.m_strAccessToken.isEmpty();
    const int uid = theCurrentUser.uid;
    finishing.signOut = [hasSession, uid] {
        if (hasSession)
            theWebClient.Logout(uid);
    };
    finishing.endProcess = [] {
        std::fflush(nullptr);
        std::_Exit(0);
    };
    return finishing;
}

bool UpdateFinishing::StartDetachedInstaller(const QString& program, const QString& folder)
{
    if (!QFile::exists(program)) {
        std::fputs("所要执行的文件没有找到\n", stdout);
        return false;
    }
    // An installer that needs rights asks for them itself; the program never elevates it.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return QProcess::startDetached(program, {}, folder);
}
