#include "foundation/RenameWithoutReplacing.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool SameFile(int folder, const char* name, const struct stat& file)
{
    struct stat entry {};
    return ::fstatat(folder, name, &entry, AT_SYMLINK_NOFOLLOW) == 0 && entry.st_dev == file.st_dev &&
           entry.st_ino == file.st_ino;
}

// Whether the answer says the file system or kernel cannot do the call at all, rather than that
// this call failed: EINVAL for an unknown flag, ENOSYS for an unknown call, EPERM and
// EOPNOTSUPP as FAT, FUSE and network file systems answer for links and flags they lack. Taking
// the next road is safe on a wrong guess: a real failure fails there too and is reported.
bool Unsupported(int error)
{
    return error == EINVAL || error == ENOSYS || error == EPERM || error == EOPNOTSUPP;
}

}  // namespace

int RenameWithoutReplacing(int fromFolder, const char* from, int toFolder, const char* to, const FileSystemCalls& calls)
{
    if (calls.renameWithoutReplacing(fromFolder, from, toFolder, to) == 0)
        return 0;
    if (!Unsupported(errno))
        return errno;
    if (calls.link(fromFolder, from, toFolder, to, 0) != 0) {
        if (errno == EEXIST || !Unsupported(errno))
            return errno;
        // No step here both gives a file a name and refuses a name in use. An empty file made
        // exclusively could hold the name, but the rename that then puts the file there replaces
        // whatever stands there by then: a file another program renamed onto the name after any
        // check would be lost without a word. Filling the held file instead is no way out: FAT
        // through FUSE writes through the held file's descriptor into a file that replaced it.
        // So the move is refused, unless the name is in use already.
        struct stat entry {};
        return ::fstatat(toFolder, to, &entry, AT_SYMLINK_NOFOLLOW) == 0 ? EEXIST : EOPNOTSUPP;
    }
    if (calls.unlink(fromFolder, from) == 0)
        return 0;
    // The file now has two names; the one just made goes again, so the failure leaves the file
    // where it was.
    const int error = errno;
    struct stat file {};
    if (::fstatat(fromFolder, from, &file, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(toFolder, to, file))
        calls.unlink(toFolder, to);
    return error;
}
