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
// file system refuses on a name in use, and the rename then replaces only that empty file. Right
// before the rename the name is checked to hold it still: a file another program put there since
// (its own save renamed onto the name) stays, and the move fails with EEXIST. What remains is the
// moment between that check and the rename.
int RenameOverReservation(int fromFolder, const char* from, int toFolder, const char* to,
                          const FileSystemCalls& calls)
{
    // An empty entry made exclusively holds the name for the rename; nothing is ever written to it.
    const int reservation = calls.createExclusive(toFolder, to, S_IRUSR | S_IWUSR);
    if (reservation < 0)
        return errno;
    struct stat reserved {};
    const int known = ::fstat(reservation, &reserved) == 0 ? 0 : errno;
    ::close(reservation);
    if (known != 0) {
        // Without knowing the held file, nothing at the name can be told apart from it: left as it is.
        return known;
    }
    const auto stillHeld = [&] {
        struct stat entry {};
        return ::fstatat(toFolder, to, &entry, AT_SYMLINK_NOFOLLOW) == 0 && entry.st_dev == reserved.st_dev
               && entry.st_ino == reserved.st_ino && S_ISREG(entry.st_mode) && entry.st_size == 0;
    };
    if (!stillHeld())
        return EEXIST;
    if (calls.rename(fromFolder, from, toFolder, to) == 0)
        return 0;
    const int error = errno;
    // The empty file goes again, unless someone replaced it meanwhile.
    if (stillHeld())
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
