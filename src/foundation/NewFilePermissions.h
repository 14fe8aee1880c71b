#pragma once
// The one rule for the mode of a file the user keeps: a file that replaces a regular file takes
// that file's mode; a new file gets what the user's umask leaves of read and write for everyone,
// as for any file a desktop program writes.

#include <optional>

#include <sys/types.h>

class FileSystemCalls;

mode_t NewFileMode();
// The mode of the regular file named name in folder (a descriptor, or AT_FDCWD with a path) when
// there is one, else NewFileMode(). A link at the name is not followed: its target is none of
// ours to copy from.
mode_t ModeToKeep(int folder, const char* name);
// The mode a finished file takes with its name in folder: a file that holds sign-in keys
// (ownerOnly) is readable and writable by its owner alone; a scratch file of the private
// temporary folder keeps the owner-only mode it was made with (nullopt: nothing to apply); any
// other file ModeToKeep's.
std::optional<mode_t> ModeOnPlacing(int folder, const char* name, bool scratch, bool ownerOnly);
// Gives the open file the mode. 0 also where the file system keeps no modes (FAT and exFAT
// answer EPERM, FAT through FUSE ENOSYS, others EOPNOTSUPP): a file there has the modes its
// mount gives every file, and a save must not fail for it. Any other failure, as errno.
int ApplyMode(const FileSystemCalls& calls, int descriptor, mode_t mode);
