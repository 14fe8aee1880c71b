#include "platform/PasswordVault.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <atomic>
#include <mutex>

namespace platform {

namespace {
const QString kServiceName = QStringLiteral("Talvorium");
}

class KeyringPasswordVault::Impl {
public:
    explicit Impl(int timeoutMs) : m_timeoutMs(timeoutMs) {}

    // Whether a keyring can be asked at all from here without risking a hang.
    bool usable() const
    {
        if (m_givenUp.load())
            return false;
        QCoreApplication* app = QCoreApplication::instance();
        if (!app || QThread::currentThread() != app->thread())
            return false;
        // The Secret Service backend only finishes its jobs under the GLib event dispatcher.
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        if (!dispatcher || !dispatcher->inherits("QEventDispatcherGlib"))
            return false;
        // Without a session bus GLib would autolaunch one, which may put a keyring dialog on the
        // screen and hang every job; no bus means no keyring.
        const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        if (bus.isEmpty()) {
            const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
            if (runtime.isEmpty() || !QFileInfo::exists(QString::fromLocal8Bit(runtime) + QStringLiteral("/bus")))
                return false;
        }
        return true;
    }

    // Runs the job to its end or the time-out; returns false on a time-out.
    bool run(QKeychain::Job& job)
    {
        job.setAutoDelete(false);
        job.setInsecureFallback(false);
        QEventLoop loop;
        bool done = false;
        QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
            done = true;
            loop.quit();
        });
        QTimer::singleShot(m_timeoutMs, &loop, &QEventLoop::quit);
        job.start();
        if (!done)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (!done) {
            // Jobs of one process run one after another: a hung one blocks all later ones.
            m_givenUp = true;
        }
        return done;
    }

    VaultStatus statusOf(const QKeychain::Job& job)
    {
        switch (job.error()) {
        case QKeychain::NoError:
            return VaultStatus::Ok;
        case QKeychain::EntryNotFound:
            return VaultStatus::NotFound;
        case QKeychain::AccessDeniedByUser:
        case QKeychain::AccessDenied:
            return VaultStatus::Unavailable;
        default:
            m_givenUp = true;  // no backend or no bus: it will not come back in this run
            return VaultStatus::Unavailable;
        }
    }

    int m_timeoutMs;
    std::atomic<bool> m_givenUp{false};
};

KeyringPasswordVault::KeyringPasswordVault(int answerTimeoutMs) : m_impl(std::make_unique<Impl>(answerTimeoutMs)) {}
KeyringPasswordVault::~KeyringPasswordVault() = default;

namespace {

// Runs a job owned here; a job that did not finish in time is handed to the library's own
// deferred deletion, which happens once it does finish.
template <typename JobType>
std::unique_ptr<JobType> RunOwned(KeyringPasswordVault::Impl& impl, std::unique_ptr<JobType> job)
{
    if (impl.run(*job))
        return job;
    job.release()->setAutoDelete(true);
    return nullptr;
}

}  // namespace

VaultReadResult KeyringPasswordVault::read(const QString& account)
{
    if (!m_impl->usable())
        return {};
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(kServiceName);
    job->setKey(account);
    job = RunOwned(*m_impl, std::move(job));
    if (!job)
        return {};
    VaultReadResult result;
    result.status = m_impl->statusOf(*job);
    if (result.status == VaultStatus::Ok)
        result.password = job->textData();
    return result;
}

VaultStatus KeyringPasswordVault::write(const QString& account, const QString& password)
{
    if (!m_impl->usable())
        return VaultStatus::Unavailable;
    auto job = std::make_unique<QKeychain::WritePasswordJob>(kServiceName);
    job->setKey(account);
    job->setTextData(password);
    job = RunOwned(*m_impl, std::move(job));
    return job ? m_impl->statusOf(*job) : VaultStatus::Unavailable;
}

VaultStatus KeyringPasswordVault::remove(const QString& account)
{
    if (!m_impl->usable())
        return VaultStatus::Unavailable;
    auto job = std::make_unique<QKeychain::DeletePasswordJob>(kServiceName);
    job->setKey(account);
    job = RunOwned(*m_impl, std::move(job));
    return job ? m_impl->statusOf(*job) : VaultStatus::Unavailable;
}

namespace {
std::mutex g_vaultMutex;
std::shared_ptr<PasswordVault>& vaultSlot()
{
    static std::shared_ptr<PasswordVault> vault;
    return vault;
}
}  // namespace

PasswordVault& CurrentPasswordVault()
{
    std::lock_guard lock(g_vaultMutex);
    auto& vault = vaultSlot();
    if (!vault)
        vault = std::make_shared<KeyringPasswordVault>();
    return *vault;
}

std::shared_ptr<PasswordVault> SetPasswordVault(std::shared_ptr<PasswordVault> vault)
{
    std::lock_guard lock(g_vaultMutex);
    std::swap(vaultSlot(), vault);
    return vault;
}

}  // namespace platform
