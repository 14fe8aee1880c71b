#pragma once
// System calls that answer as a file system lacking some of what the file writer asks for:
// nameless files, modes, renames that refuse to replace, links. What it has, it does for real,
// so the files land in the test's folder. It also plays another writer that creates a file at
// the target the moment before the writer's link or rename, and can fail a sync or an unlink.

#include "foundation/FileSystemCalls.h"

#include <QByteArray>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

class FileSystemWithout : public FileSystemCalls {
public:
    // The errno each missing call answers; 0 where the call works.
    int noNameless = 0;
    int noModes = 0;
    int noExclusiveRename = 0;
    int noLinks = 0;
    int syncFails = 0;
    // The errno an unlink of the name answers; 0 where it works.
    std::function<int(const char* name)> unlinkAnswer;
    // Called with the target's folder and name right before a link or rename there: another
    // writer arriving at the name.
    std::function<void(int folder, const char* name)> beforeNaming;

    // What the writer asked for.
    mutable int namelessRefused = 0;
    mutable std::set<ino_t> synced;  // files synced, by inode
    mutable int named = 0;           // links and renames of a file to a new name
    mutable int namedUnsynced = 0;   // of those, the ones of a file not synced by then

    int openNameless(int folder, int flags, mode_t mode) const override
    {
        if (noNameless != 0) {
            ++namelessRefused;
            return Refuse(noNameless);
        }
        return FileSystemCalls::openNameless(folder, flags, mode);
    }
    int changeMode(int descriptor, mode_t mode) const override
    {
        return noModes != 0 ? Refuse(noModes) : FileSystemCalls::changeMode(descriptor, mode);
    }
    int sync(int descriptor) const override
    {
        if (syncFails != 0) return Refuse(syncFails);
        struct stat file {};
        if (::fstat(descriptor, &file) == 0) synced.insert(file.st_ino);
        return FileSystemCalls::sync(descriptor);
    }
    int link(int fromFolder, const char* from, int toFolder, const char* to, int flags) const override
    {
        if (noLinks != 0) return Refuse(noLinks);
        struct stat file {};
        const int found = (flags & AT_EMPTY_PATH) ? ::fstat(fromFolder, &file)
                                                  : ::fstatat(fromFolder, from, &file, (flags & AT_SYMLINK_FOLLOW) ? 0 : AT_SYMLINK_NOFOLLOW);
        if (found == 0) Named(file);
        Arrive(toFolder, to);
        return FileSystemCalls::link(fromFolder, from, toFolder, to, flags);
    }
    int rename(int fromFolder, const char* from, int toFolder, const char* to) const override
    {
        NamedAt(fromFolder, from);
        Arrive(toFolder, to);
        return FileSystemCalls::rename(fromFolder, from, toFolder, to);
    }
    int renameWithoutReplacing(int fromFolder, const char* from, int toFolder, const char* to) const override
    {
        if (noExclusiveRename != 0) return Refuse(noExclusiveRename);
        NamedAt(fromFolder, from);
        Arrive(toFolder, to);
        return FileSystemCalls::renameWithoutReplacing(fromFolder, from, toFolder, to);
    }
    int unlink(int folder, const char* name) const override
    {
        if (const int error = unlinkAnswer ? unlinkAnswer(name) : 0; error != 0) return Refuse(error);
        return FileSystemCalls::unlink(folder, name);
    }

    // The settings of a FAT file system through FUSE, as measured on one: no nameless files
    // (EOPNOTSUPP), no modes (ENOSYS), no renames that refuse to replace (EINVAL), no links (EPERM).
    static void AsFat(FileSystemWithout& calls)
    {
        calls.noNameless = EOPNOTSUPP;
        calls.noModes = ENOSYS;
        calls.noExclusiveRename = EINVAL;
        calls.noLinks = EPERM;
    }

private:
    static int Refuse(int error)
    {
        errno = error;
        return -1;
    }
    void Named(const struct stat& file) const
    {
        ++named;
        if (!synced.count(file.st_ino)) ++namedUnsynced;
    }
    void NamedAt(int folder, const char* name) const
    {
        struct stat file {};
        if (::fstatat(folder, name, &file, AT_SYMLINK_NOFOLLOW) == 0) Named(file);
    }
    void Arrive(int folder, const char* name) const
    {
        if (beforeNaming) beforeNaming(folder, name);
    }
};

// Another writer that creates its file at a name only when the name is free, as a writer that
// never replaces does; true when it got the name.
inline bool CreateIfFree(int folder, const char* name, const QByteArray& bytes)
{
    const int file = ::openat(folder, name, O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (file < 0) return false;
    const bool written = ::write(file, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ::close(file);
    return written;
}

}  // namespace testsupport
