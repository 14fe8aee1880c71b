/*
 * Forwards each call to its system call and leaves errno for the caller to read; as the calls are
 * virtual, a subclass can override one while the rest still reach the kernel.
 */
#include "foundation/FileSystemCalls.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const FileSystemCalls& FileSystemCalls::Kernel()
{
    // Initialised once even when threads race here, and kept until the program exits, so callers
    // may hold the reference.
    static const FileSystemCalls kernel;
    return kernel;
}

int FileSystemCalls::openNameless(int folder, int flags, mode_t mode) const
{
    return ::openat(folder, ".", O_TMPFILE | flags, mode);
}

int FileSystemCalls::changeMode(int descriptor, mode_t mode) const
{
    return ::fchmod(descriptor, mode);
}

int FileSystemCalls::sync(int descriptor) const
{
    return ::fsync(descriptor);
}

int FileSystemCalls::link(int fromFolder, const char* from, int toFolder, const char* to, int flags) const
{
    return ::linkat(fromFolder, from, toFolder, to, flags);
}

int FileSystemCalls::rename(int fromFolder, const char* from, int toFolder, const char* to) const
{
    return ::renameat(fromFolder, from, toFolder, to);
}

int FileSystemCalls::renameWithoutReplacing(int fromFolder, const char* from, int toFolder, const char* to) const
{
    // An existing target makes this fail with EEXIST, where renameat would replace it.
    return ::renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE);
}

int FileSystemCalls::unlink(int folder, const char* name) const
{
    return ::unlinkat(folder, name, 0);
}
