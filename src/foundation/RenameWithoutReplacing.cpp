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

// The road of a file system without links: the name is taken by an exclusive create, which any
// file system refuses on a name in use, and the rename then replaces only that empty file.
int RenameOverReservation(int fromFolder, const char* from, int toFolder, const char* to,
                          const FileSystemCalls& calls)
{
    // An empty entry made exclusively holds the name for the rename; nothing is ever written to it.
    const int reservation = ::openat(toFolder, to, O_CREAT | O_EXCL | O_RDONLY | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (reservation < 0)
        return errno;
    struct stat reserved {};
    const bool known = ::fstat(reservation, &reserved) == 0;
    ::close(reservation);
    if (calls.rename(fromFolder, from, toFolder, to) == 0)
        return 0;
    const int error = errno;
    // The empty file goes again, unless someone replaced it meanwhile.
    if (known && SameFile(toFolder, to, reserved))
        calls.unlink(toFolder, to);
    return error;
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
        return RenameOverReservation(fromFolder, from, toFolder, to, calls);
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
