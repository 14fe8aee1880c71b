#pragma once
// Where a remembered password is kept: the desktop keyring. Tests install an in-memory vault or
// one without a keyring. Calls block the caller briefly; a keyring that does not answer is given
// up on after one short wait and not asked again in this process, so sign-in never stalls.

#include <QString>

#include <memory>

namespace platform {

enum class VaultStatus {
    Ok,           // the keyring answered (read: the password is there)
    NotFound,     // the keyring answered that it holds no such entry
    Unavailable,  // no keyring, a locked one, or no answer in time
};

struct VaultReadResult {
    VaultStatus status = VaultStatus::Unavailable;
    QString password;
};

class PasswordVault {
public:
    virtual ~PasswordVault() = default;
    virtual VaultReadResult read(const QString& account) = 0;
    virtual VaultStatus write(const QString& account, const QString& password) = 0;
    virtual VaultStatus remove(const QString& account) = 0;
};

// The desktop keyring through Secret Service, entries under the service name "Talvorium".
// Plain-text fallbacks are never used.
class KeyringPasswordVault : public PasswordVault {
public:
    explicit KeyringPasswordVault(int answerTimeoutMs = 2000);
    ~KeyringPasswordVault() override;
    KeyringPasswordVault(const KeyringPasswordVault&) = delete;
    KeyringPasswordVault& operator=(const KeyringPasswordVault&) = delete;

    VaultReadResult read(const QString& account) override;
    VaultStatus write(const QString& account, const QString& password) override;
    VaultStatus remove(const QString& account) override;

    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

// The vault in use; the keyring until another is installed.
PasswordVault& CurrentPasswordVault();
// Installs a vault (null restores the keyring) and returns the previous one.
std::shared_ptr<PasswordVault> SetPasswordVault(std::shared_ptr<PasswordVault> vault);

}  // namespace platform
