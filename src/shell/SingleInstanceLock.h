#pragma once
// Keeps a second copy of the program from running: a lock file "ParvaneSysAgent" in the user's
// runtime folder, held for the whole run. The main frame releases it as soon as the main window
// closes, so a restarted program can start while this process is still shutting down.

#include <QString>
#include <memory>

class QLockFile;

class SingleInstanceLock
{
public:
    SingleInstanceLock();
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // Takes the lock; false when another running instance holds it. A lock left behind by a
    // crashed process is taken over.
    bool tryAcquire();
    // Gives the lock up; does nothing when it is not held.
    void release();
    bool isHeld() const;

    // Where the lock lives.
    static QString LockFilePath();

private:
    std::unique_ptr<QLockFile> m_lock;
};

// The process's instance lock.
extern SingleInstanceLock g_hAppMutex;
