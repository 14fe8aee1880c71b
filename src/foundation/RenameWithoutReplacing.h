#pragma once
// Gives a file a name chosen because it was free, without taking the name from whatever got it
// since: a file, a folder or a link (a dangling one included) at the name stays where it is.

#include "foundation/FileSystemCalls.h"

// Renames from (in fromFolder) to to (in toFolder); folders are descriptors, AT_FDCWD for the
// working folder. 0, or the errno: EEXIST when the name is in use. On a failure the file stays
// at from, and to is as it was unless the file system also refused to remove the second name it
// had just made there.
// Where the file system cannot rename without replacing, a second link is made and the first
// removed. Where it makes no links either (FAT through FUSE, some network shares through FUSE),
// nothing there gives a name without the risk of replacing a file that arrives at it meanwhile:
// the move is refused with EOPNOTSUPP (EEXIST when the name is in use), and the file stays at
// from. A kernel's own FAT, exFAT, NTFS or SMB client renames without replacing.
int RenameWithoutReplacing(int fromFolder, const char* from, int toFolder, const char* to,
                           const FileSystemCalls& calls = FileSystemCalls::Kernel());
