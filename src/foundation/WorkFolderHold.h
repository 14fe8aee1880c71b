#pragma once
// A work folder made fresh inside a folder that running programs share, held by this program
// for as long as the object lives: an flock on a file inside it, which the system drops when the
// program ends however it ends. Whether a folder is still in use is asked of its lock, never of
// a process number, which another PID namespace (a container, a sandboxed desktop app sharing
// the temporary folder) may give to a different program or to none here.

#include <QString>

class WorkFolderHold {
public:
    WorkFolderHold() = default;
    ~WorkFolderHold();
    WorkFolderHold(const WorkFolderHold&) = delete;
    WorkFolderHold& operator=(const WorkFolderHold&) = delete;

    // Makes a folder of a name no other program has ("<process number>-<six letters>", 0700) in
    // shared and holds it; false (holding none) when it cannot be made or locked.
    bool make(const QString& shared);
    bool held() const { return m_lock >= 0; }
    // No trailing separator; empty while none is held.
    const QString& path() const { return m_path; }
    // Deletes the folder and everything in it, then lets go of it.
    void remove();

    // Deletes every folder in shared that no running program holds: one whose lock is free, or
    // one that has no lock file at all (a folder is made and locked in one step that a sweep
    // never sees half done). The held folder named keep is passed over.
    static void RemoveUnheld(const QString& shared, const QString& keep);

private:
    QString m_path;
    int m_lock = -1;
};
