// Arbitrary bytes as "ParvaneSettingInfo.xml" (scan settings and remembered sign-in) and as
// "SystemLog.ini".
#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/ProfileIni.h"
#include "platform/PasswordVault.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdint>
#include <memory>

namespace {

// Keeps nothing: read gives "pw" for any key, even after a write or remove, and each call reports
// Ok. Results therefore do not depend on a password store of the machine.
class MemoryVault : public platform::PasswordVault {
public:
    platform::VaultReadResult read(const QString&) override { return {platform::VaultStatus::Ok, QStringLiteral("pw")}; }
    platform::VaultStatus write(const QString&, const QString&) override { return platform::VaultStatus::Ok; }
    platform::VaultStatus remove(const QString&) override { return platform::VaultStatus::Ok; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Runs once per process, so the vault is in place before theConfig is first used below.
    static const QString path = [] {
        platform::SetPasswordVault(std::make_shared<MemoryVault>());
        return theCommonTool.GetAppDataWorkPath() + QStringLiteral("/ParvaneSettingInfo.xml");
    }();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    {
        // The inner block closes the file, and so flushes it, before theConfig reads.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(bytes);
    }
    // theConfig outlives a single run; without this reset, sign-in data from an earlier input
    // could remain.
    theConfig.m_LoginInfo = LoginInfo();
    theConfig.ReadScanSetting();
    theConfig.ReadLoginInfo();
    theConfig.WriteScanSetting();

    ProfileIni ini;
    // The same bytes are parsed straight from memory, without the file.
    ini.parse(bytes);
    volatile int sink = ProfileIni::LeadingInt(ini.value(QStringLiteral("SelectedIsWriteLog"), QStringLiteral("IsWriteLog"), QStringLiteral("0")));
    (void)sink;
    return 0;
}
