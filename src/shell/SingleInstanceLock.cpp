/*
 * Wraps a QLockFile so that m_lock is set only after a successful lock, which lets isHeld() and
 * release() treat a null pointer as not held.
 */
#include "shell/SingleInstanceLock.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

SingleInstanceLock g_hAppMutex;

SingleInstanceLock::SingleInstanceLock() = default;
// Defined here, where QLockFile is complete, because unique_ptr needs the full type to delete it.
SingleInstanceLock::~SingleInstanceLock() = default;

QString SingleInstanceLock::LockFilePath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("ParvaneSysAgent"));
}

bool SingleInstanceLock::tryAcquire()
{
    if (isHeld())
        return true;
    auto lock = std::make_unique<QLockFile>(LockFilePath());
    // A lock is only stale when its process is gone; QLockFile checks that itself.
    lock->setStaleLockTime(0);
    // A timeout of 0 makes one attempt without waiting, so a second start gets its answer at once.
    if (!lock->tryLock(0))
        return false;
    m_lock = std::move(lock);
    return true;
}

void SingleInstanceLock::release()
{
    if (m_lock) {
        m_lock->unlock();
        m_lock.reset();
    }
}

bool SingleInstanceLock::isHeld() const
{
    return m_lock && m_lock->isLocked();
}
