// The remembered password through a real desktop keyring: the test starts itself again under a
// private session bus with an unlocked gnome-keyring.
#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "platform/PasswordVault.h"
#include "support/TestPaths.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// Tells the two runs apart. A child started without this variable would take the parent's branch
// again and start a further child.
bool InChild()
{
    return !qgetenv("TALVORIUM_LIVE_BUS_ADDRESS").isEmpty();
}

TEST(KeyringLive, PasswordRoundTripsThroughTheDesktopKeyring)
{
    if (!InChild()) {
        if (QStandardPaths::findExecutable("dbus-run-session").isEmpty() || QStandardPaths::findExecutable("gnome-keyring-daemon").isEmpty())
            GTEST_SKIP() << "no dbus-run-session or gnome-keyring-daemon";
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", "");  // a prompt on a display would hang the keyring
        child.setProcessEnvironment(environment);
        // Puts the child's error output into the same text, so a failure below shows all it said.
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start("dbus-run-session", {"--", "sh", testpaths::DataDir() + QStringLiteral("/with-keyring.sh"), QCoreApplication::applicationFilePath(),
                                         "--gtest_filter=KeyringLive.*"});
        ASSERT_TRUE(child.waitForFinished(30000));
        const QByteArray output = child.readAll();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        // The exit code alone is not enough, since a run whose test was skipped also ends with 0.
        // The text expects exactly one passed test, so a second KeyringLive test would change the
        // count and fail here.
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        return;
    }

    // Must come before the vault is used, because D-Bus clients find the session bus through this
    // variable.
    qputenv("DBUS_SESSION_BUS_ADDRESS", qgetenv("TALVORIUM_LIVE_BUS_ADDRESS"));
    platform::KeyringPasswordVault vault;
    // Letters outside ASCII show that the password's encoding survives the trip.
    EXPECT_EQ(vault.write("13800000000", QStringLiteral("pässwörd-✓")), platform::VaultStatus::Ok);
    const platform::VaultReadResult read = vault.read("13800000000");
    EXPECT_EQ(read.status, platform::VaultStatus::Ok);
    EXPECT_EQ(read.password, QStringLiteral("pässwörd-✓"));
    EXPECT_EQ(vault.remove("13800000000"), platform::VaultStatus::Ok);
    EXPECT_EQ(vault.read("13800000000").status, platform::VaultStatus::NotFound);

    // The sign-in remembered through the configuration object, with the keyring in use.
    const QString path = theCommonTool.GetAppDataWorkPath() + "/ParvaneSettingInfo.xml";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Starts from a blank login record, so the values read back must come from the write below.
    file.write("<S><LoginInfo UserName=\"\" PassWord=\"\" SaveUserName=\"0\" SavePassWord=\"0\" LoginState=\"0\"/></S>");
    file.close();
    theConfig.m_LoginInfo = LoginInfo();
    theConfig.m_LoginInfo.UserName = "13900000000";
    theConfig.m_LoginInfo.SaveUserName = 1;
    theConfig.m_LoginInfo.PassWord = "pw-9";
    theConfig.m_LoginInfo.SavePassWord = 1;
    theConfig.WriteLoginInfo();
    // Clears the copy in memory; otherwise the password set above would satisfy the checks even if
    // nothing was read.
    theConfig.m_LoginInfo = LoginInfo();
    theConfig.ReadLoginInfo();
    EXPECT_EQ(theConfig.m_LoginInfo.PassWord, "pw-9");
    EXPECT_EQ(theConfig.m_LoginInfo.SavePassWord, 1);
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The password came back above, yet it must not stand in the settings file as plain text.
    EXPECT_FALSE(saved.readAll().contains("pw-9"));
}

}  // namespace
