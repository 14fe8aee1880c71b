/*
 * Drives the global theConfig against a settings file of known content, a fake keyring and a small
 * ini file, then compares memory, disk and keyring. The fixture rewrites the file and resets the
 * login and scan fields before each of its tests, because theConfig outlives them. A test that
 * reads or writes the sign-in with a fake keyring installs it first, since theConfig reaches the
 * keyring through a process-wide setting. The tests share one work copy and the executable folder,
 * so they must not run side by side on the same folders.
 */
#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/ProfileIni.h"
#include "foundation/XmlTree.h"
#include "platform/PasswordVault.h"

#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <map>

namespace {

// ASSERT_TRUE needs a void function and leaves only this helper: after a failed open the calling
// test is marked failed but carries on. The QFile destructor closes the file, so the bytes are on
// disk before the caller reads them.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A keyring that answers from memory, or one that is not there at all.
class FakeVault : public platform::PasswordVault {
public:
    explicit FakeVault(bool available) : m_available(available) {}
    // An unavailable vault answers with a value-initialised result, whose status is the default of
    // VaultReadResult.
    platform::VaultReadResult read(const QString& account) override
    {
        ++reads;
        if (!m_available)
            return {};
        // find() rather than operator[], which would add an empty entry for an unknown account and
        // make the next lookup answer Ok.
        auto it = entries.find(account);
        if (it == entries.end())
            return {platform::VaultStatus::NotFound, {}};
        return {platform::VaultStatus::Ok, it->second};
    }
    platform::VaultStatus write(const QString& account, const QString& password) override
    {
        if (!m_available)
            return platform::VaultStatus::Unavailable;
        entries[account] = password;
        return platform::VaultStatus::Ok;
    }
    platform::VaultStatus remove(const QString& account) override
    {
        if (!m_available)
            return platform::VaultStatus::Unavailable;
        // erase() returns the number of entries removed, 0 or 1 for a map, so an unknown account
        // gives NotFound.
        return entries.erase(account) ? platform::VaultStatus::Ok : platform::VaultStatus::NotFound;
    }
    // Public so that a test can seed and inspect passwords directly, without passing the
    // availability check.
    std::map<QString, QString> entries;
    int reads = 0;

private:
    bool m_available;
};

// Installs a vault for the length of a scope. SetPasswordVault hands back the vault it replaces,
// and the destructor puts that one back, also when a failed ASSERT leaves the test early.
// Ownership is shared, so the test keeps its own pointer to look into the entries.
class ScopedVault {
public:
    explicit ScopedVault(std::shared_ptr<FakeVault> vault) : m_previous(platform::SetPasswordVault(vault)) {}
    ~ScopedVault() { platform::SetPasswordVault(m_previous); }

private:
    std::shared_ptr<platform::PasswordVault> m_previous;
};

// The first and last LoginKey share a Mobile, so a reader that merged by number would return two
// keys, not three. Tests derive variants by replacing the exact texts PassWord="" and Version="2";
// changing their spelling here would turn those replacements into no-ops.
const QByteArray kSettings = R"(<?xml version="1.0" encoding="UTF-8"?>
<Settings>
  <ConfigVersion Version="2"/>
  <SystemSetting>
    <PageScanInfo>
      <ScanPara ShowScanUI="1" ImageFormat="2" ScannerFileType="1" Bright="-20" Contrast="15" Resolution="3" FilterColor="2" Rotate="1" ImageInvert="1" TwoSidedScan="1" ManuscriptSize="1" AutoRotate="1" AutoScanImageRec="1" FilterBlankPage="1" ImagePath="/data/扫描"/>
    </PageScanInfo>
  </SystemSetting>
  <LoginInfo UserName="13800000000" PassWord="" SaveUserName="1" SavePassWord="1" LoginState="4">
    <LoginKey Mobile="13800000000" Key="k-old"/>
    <LoginKey Mobile="13900000000" Key="k-other"/>
    <LoginKey Mobile="13800000000" Key="k-new"/>
  </LoginInfo>
</Settings>
)";

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must be the path theConfig itself uses, or the tests would compare a file it does not
        // touch.
        m_path = theCommonTool.GetAppDataWorkPath() + "/ParvaneSettingInfo.xml";
        WriteFile(m_path, kSettings);
        theConfig.m_LoginInfo = LoginInfo();
        theConfig.m_ScanPara = ScanPara();
    }
    // Parses the file afresh, so checks see what reached the disk and not what theConfig holds in
    // memory. The load uses EXPECT because ASSERT cannot be used in a function that returns a
    // value. Callers that hold element pointers keep the returned document in a variable.
    XmlDocument Saved() const
    {
        XmlDocument document;
        EXPECT_TRUE(document.load(m_path));
        return document;
    }
    QString m_path;
};

TEST_F(SettingsFile, ScanSettingsReadWithoutTheBlankPageFilterAndWriteInFileOrder)
{
    theConfig.ReadScanSetting();
    const ScanPara& para = theConfig.m_ScanPara;
    EXPECT_EQ(para.ShowScanUI, 1);
    EXPECT_EQ(para.ImageFormat, 2);
    EXPECT_EQ(para.Bright, -20);
    EXPECT_EQ(para.Resolution, 3);
    EXPECT_EQ(para.AutoScanImageRec, 1);
    // The file says 1, so 0 shows that the read does not take this attribute over, unlike its
    // neighbours.
    EXPECT_EQ(para.FilterBlankPage, 0);
    EXPECT_EQ(para.ImagePath, QStringLiteral("/data/扫描"));

    // Set by hand because the read left it at 0; the writer, unlike the reader, does handle this
    // field.
    theConfig.m_ScanPara.FilterBlankPage = 1;
    theConfig.m_ScanPara.Contrast = 7;
    EXPECT_TRUE(theConfig.WriteScanSetting());
    const QByteArray text = ReadAll(m_path);
    // The fixture text has no carriage returns, so the CRLF shows that the document was serialised
    // anew.
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    // One unbroken string checks the attribute order together with the values. Contrast went from
    // 15 to 7, while values such as Bright -20 must come through the read and write unchanged.
    EXPECT_TRUE(text.contains("<ScanPara ShowScanUI=\"1\" ImageFormat=\"2\" ScannerFileType=\"1\" Bright=\"-20\" Contrast=\"7\" "
                              "Resolution=\"3\" FilterColor=\"2\" Rotate=\"1\" ImageInvert=\"1\" TwoSidedScan=\"1\" "
                              "ManuscriptSize=\"1\" AutoRotate=\"1\" AutoScanImageRec=\"1\" FilterBlankPage=\"1\" "
                              "ImagePath=\"/data/扫描\"/>"))
        << text.toStdString();
    // Saving the scan settings must keep the elements it does not own.
    EXPECT_TRUE(text.contains("<ConfigVersion Version=\"2\"/>"));
}

TEST_F(SettingsFile, UnreadableFileIsNeitherReadNorOverwritten)
{
    WriteFile(m_path, "<Settings><broken");
    // 42 differs from the fixture's -20, so its survival shows that a failed load leaves the field
    // as it was.
    theConfig.m_ScanPara.Bright = 42;
    theConfig.ReadScanSetting();
    EXPECT_EQ(theConfig.m_ScanPara.Bright, 42);
    EXPECT_FALSE(theConfig.WriteScanSetting());
    theConfig.WriteLoginInfo();
    // One byte comparison after both writers covers them together; a writer that started from an
    // empty document would have replaced the damaged text.
    EXPECT_EQ(ReadAll(m_path), "<Settings><broken");
}

TEST_F(SettingsFile, LoginKeysReadInOrderAndWrittenBack)
{
    auto vault = std::make_shared<FakeVault>(true);
    // The file has an empty PassWord with SavePassWord 1, so the password read below can only come
    // from the keyring, looked up by user name.
    vault->entries["13800000000"] = "secret";
    ScopedVault scoped(vault);

    theConfig.ReadLoginInfo();
    const LoginInfo& info = theConfig.m_LoginInfo;
    EXPECT_EQ(info.UserName, "13800000000");
    EXPECT_EQ(info.PassWord, "secret");
    EXPECT_EQ(info.SavePassWord, 1);
    EXPECT_EQ(info.LoginState, 4);
    ASSERT_EQ(info.vecLoginKey.size(), 3u);
    // Same Mobile as the first entry: duplicates are kept in file order, which leaves the newer
    // key last.
    EXPECT_EQ(info.vecLoginKey[2].Key, "k-new");
    EXPECT_EQ(info.vecLoginKey[2].fromFile, 1);

    // One entry replaces three, so the count of 1 below shows that the old elements are removed
    // and not added to.
    theConfig.m_LoginInfo.vecLoginKey = {{"13700000000", "k7", 0}};
    theConfig.WriteLoginInfo();
    XmlDocument saved = Saved();
    const XmlElement* login = saved.root().child("LoginInfo");
    ASSERT_TRUE(login);
    // The file keeps the flag only: PassWord stays empty while SavePassWord is 1, and the password
    // remains in the keyring.
    EXPECT_EQ(login->attribute("PassWord"), "");
    EXPECT_EQ(login->attribute("SavePassWord"), "1");
    ASSERT_EQ(login->children("LoginKey").size(), 1u);
    EXPECT_EQ(login->child("LoginKey")->attribute("Key"), "k7");
    EXPECT_FALSE(ReadAll(m_path).contains("secret"));
    EXPECT_EQ(vault->entries["13800000000"], "secret");

    // An empty list must still be written, removing the last LoginKey instead of leaving it in
    // place.
    theConfig.m_LoginInfo.vecLoginKey.clear();
    theConfig.WriteLoginInfo();
    EXPECT_TRUE(Saved().root().child("LoginInfo")->children("LoginKey").empty());
}

TEST_F(SettingsFile, PasswordGoesToTheKeyringAndLeavesItWhenNoLongerRemembered)
{
    auto vault = std::make_shared<FakeVault>(true);
    ScopedVault scoped(vault);
    // Fills in UserName, which serves as the keyring account when the password is written.
    theConfig.ReadLoginInfo();
    theConfig.m_LoginInfo.PassWord = "typed pw";
    theConfig.m_LoginInfo.SavePassWord = 1;
    theConfig.WriteLoginInfo();
    EXPECT_EQ(vault->entries["13800000000"], "typed pw");
    EXPECT_FALSE(ReadAll(m_path).contains("typed pw"));

    // Withdrawing the flag makes the next write delete the keyring entry, so no password outlives
    // the choice to remember it.
    theConfig.m_LoginInfo.SavePassWord = 0;
    theConfig.m_LoginInfo.PassWord.clear();
    theConfig.WriteLoginInfo();
    EXPECT_TRUE(vault->entries.empty());
    EXPECT_EQ(Saved().root().child("LoginInfo")->attribute("SavePassWord"), "0");
}

TEST_F(SettingsFile, WithoutAKeyringOnlyTheUserNameIsRemembered)
{
    auto vault = std::make_shared<FakeVault>(false);
    ScopedVault scoped(vault);
    theConfig.ReadLoginInfo();
    EXPECT_EQ(theConfig.m_LoginInfo.UserName, "13800000000");
    EXPECT_EQ(theConfig.m_LoginInfo.PassWord, "");
    // The file says 1, but with no password obtainable the flag is read as 0.
    EXPECT_EQ(theConfig.m_LoginInfo.SavePassWord, 0);

    theConfig.m_LoginInfo.PassWord = "typed pw";
    // Asking to remember has no effect without a keyring: the write stores 0 and drops the
    // password instead of putting it into the file.
    theConfig.m_LoginInfo.SavePassWord = 1;
    theConfig.WriteLoginInfo();
    XmlDocument saved = Saved();
    const XmlElement* login = saved.root().child("LoginInfo");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->attribute("UserName"), "13800000000");
    EXPECT_EQ(login->attribute("SavePassWord"), "0");
    EXPECT_FALSE(ReadAll(m_path).contains("typed pw"));
}

TEST_F(SettingsFile, ClearTextPasswordOfAnOlderFileMovesToTheKeyring)
{
    QByteArray legacy = kSettings;
    legacy.replace("PassWord=\"\"", "PassWord=\"old-pw\"");
    WriteFile(m_path, legacy);
    auto vault = std::make_shared<FakeVault>(true);
    ScopedVault scoped(vault);
    // The read alone does the move. It returns the old password, stores it in the keyring and
    // rewrites the file without it; no write is called here.
    theConfig.ReadLoginInfo();
    EXPECT_EQ(theConfig.m_LoginInfo.PassWord, "old-pw");
    EXPECT_EQ(vault->entries["13800000000"], "old-pw");
    EXPECT_FALSE(ReadAll(m_path).contains("old-pw"));
}

TEST_F(SettingsFile, VersionChangeReplacesTheFileButKeepsTheSignIn)
{
    // GetExePath already ends in a separator, whereas GetAppDataWorkPath needs one added.
    const QString shipped = theCommonTool.GetExePath() + "ParvaneSettingInfo.xml";
    ASSERT_TRUE(QFileInfo::exists(shipped)) << "the build copies res/ next to the executables";
    XmlDocument shippedDocument;
    ASSERT_TRUE(shippedDocument.load(shipped));
    const QString shippedVersion = shippedDocument.root().child("ConfigVersion")->attribute("Version");
    // The replacement is triggered by differing versions, so the checks below mean something only
    // while the shipped version is not the fixture's 2.
    ASSERT_NE(shippedVersion, "2");

    theConfig.UpdateSettingFile();
    XmlDocument saved = Saved();
    EXPECT_EQ(saved.root().child("ConfigVersion")->attribute("Version"), shippedVersion);
    // Scan settings come from the new file ...
    EXPECT_EQ(saved.root().child("SystemSetting")->child("PageScanInfo")->child("ScanPara")->attribute("Bright"), "0");
    // ... the remembered sign-in from the old one.
    const XmlElement* login = saved.root().child("LoginInfo");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->attribute("UserName"), "13800000000");
    EXPECT_EQ(login->attribute("SaveUserName"), "1");
    ASSERT_EQ(login->children("LoginKey").size(), 3u);
    EXPECT_EQ(login->children("LoginKey")[2]->attribute("Key"), "k-new");

    // Equal versions leave the work copy alone.
    WriteFile(m_path, QByteArray(kSettings).replace("Version=\"2\"", "Version=\"" + shippedVersion.toUtf8() + "\""));
    const QByteArray before = ReadAll(m_path);
    theConfig.UpdateSettingFile();
    EXPECT_EQ(ReadAll(m_path), before);
}

TEST(LogSwitch, IniValuesAsTheProfileReaderReadsThem)
{
    ProfileIni ini;
    // Section names match without regard to case, and the first of two equal sections wins: 2 is
    // returned, not 9. Blanks around key and value and the enclosing quotes are dropped, while
    // commas stay part of the value.
    ini.parse("; switches\r\n[selectedIsWriteLog]\r\n IsWriteLog = \"2\" \r\n[SelectedIsSaveImage]\r\nIsSaveImage=yes\r\n"
              "[SelectedIsWriteLog]\r\nIsWriteLog=9\r\n[Other]\r\nKey=1,2,3\r\n");
    EXPECT_EQ(ini.value("SelectedIsWriteLog", "IsWriteLog", "0"), "2");
    EXPECT_EQ(ini.value("SelectedIsSaveImage", "IsSaveImage", "0"), "yes");
    EXPECT_EQ(ini.value("Other", "Key"), "1,2,3");
    EXPECT_EQ(ini.value("Other", "Missing", "0"), "0");
    EXPECT_EQ(ini.value("Missing", "Key", "0"), "0");
    // Leading blanks are skipped, a sign is accepted and reading stops at the first non-digit, so
    // "12abc" gives 12 and text without a leading number gives 0.
    const std::pair<const char*, int> numbers[] = {{"2", 2}, {"yes", 0}, {"12abc", 12}, {"  7", 7}, {"-3", -3}, {"", 0}};
    for (const auto& [text, value] : numbers)
        EXPECT_EQ(ProfileIni::LeadingInt(text), value) << text;
}

TEST(LogSwitch, ReadFromTheExecutableFolderOnlyWhenPresent)
{
    const QString path = theCommonTool.GetExePath() + "SystemLog.ini";
    ASSERT_FALSE(QFileInfo::exists(path)) << "no test leaves this file behind";
    theConfig.m_nIsWriteLog = 0;
    theConfig.m_nIsSaveImage = 0;
    theConfig.ReadLogSwitch();
    EXPECT_EQ(theConfig.m_nIsWriteLog, 0);
    EXPECT_EQ(theConfig.m_nIsSaveImage, 0);

    WriteFile(path, "[SelectedIsWriteLog]\nIsWriteLog=2\n[SelectedIsSaveImage]\nIsSaveImage=yes\n");
    theConfig.ReadLogSwitch();
    // Removed right after the read, so that the check for a leftover file holds on the next run.
    QFile::remove(path);
    EXPECT_EQ(theConfig.m_nIsWriteLog, 2);
    // The value "yes" has no leading digits and so counts as 0.
    EXPECT_EQ(theConfig.m_nIsSaveImage, 0);
}

TEST(Keyring, AMissingKeyringAnswersAtOnce)
{
    const QByteArray previous = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // Points the session bus at an address without a bus, so the real keyring class has nothing to
    // talk to. Set before the vault is created, and restored below for later tests.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    platform::KeyringPasswordVault vault;
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(vault.write("13800000000", "pw"), platform::VaultStatus::Unavailable);
    EXPECT_EQ(vault.read("13800000000").status, platform::VaultStatus::Unavailable);
    EXPECT_LT(timer.elapsed(), 10000);  // far below a bus call's 25 s timeout
    EXPECT_FALSE(QFileInfo::exists(QDir::homePath() + "/.config/Talvorium.conf"));  // no clear-text fallback
    // qgetenv returns an empty array for an unset variable too, so empty is restored as unset.
    if (previous.isEmpty())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", previous);
}

}  // namespace
