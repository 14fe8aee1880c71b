#pragma once
// The system calls of the file writer whose answers differ between file systems: nameless files,
// modes, links and renames that refuse to replace. The file writer makes them through this
// interface, so a test can answer as a file system without one of them does and see the writer's
// other road taken. Kernel() makes the calls themselves; each call answers as the system call
// does (-1 with errno on failure).

#include <sys/types.h>

class FileSystemCalls {
public:
    virtual ~FileSystemCalls() = default;

    static const FileSystemCalls& Kernel();

    // openat(folder, ".", O_TMPFILE | flags, mode)
    virtual int openNameless(int folder, int flags, mode_t mode) const;
    virtual int changeMode(int descriptor, mode_t mode) const;  // fchmod
    virtual int sync(int descriptor) const;                     // fsync
    virtual int link(int fromFolder, const char* from, int toFolder, const char* to, int flags) const;  // linkat
    virtual int rename(int fromFolder, const char* from, int toFolder, const char* to) const;           // renameat
    // renameat2(..., RENAME_NOREPLACE)
    virtual int renameWithoutReplacing(int fromFolder, const char* from, int toFolder, const char* to) const;
    virtual int unlink(int folder, const char* name) const;  // unlinkat(folder, name, 0)
};
