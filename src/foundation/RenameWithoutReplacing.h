#pragma once
// Gives a file a name chosen because it was free, without taking the name from whatever got it
// since: a file, a folder or a link (a dangling one included) at the name stays where it is.

#include "foundation/FileSystemCalls.h"

// Renames from (in fromFolder) to to (in toFolder); folders are descriptors, AT_FDCWD for the
// working folder. 0, or the errno: EEXIST when the name is in use. On a failure the file stays
// at from, and to is as it was unless the file system also refused to remove the second name it
// had just made there.
// Where the file system cannot rename without replacing, a second link is made and the first
// removed. Where it makes no links either (FAT, some network shares), the name is taken by
// creating an empty file there exclusively, which the plain rename then replaces once the name
// is checked to hold that empty file still: whatever arrives at the name first keeps it, a file
// that arrives after the name was held stays too (EEXIST), and for that moment the name shows an
// empty file. Only a file arriving between that check and the rename is replaced.
int RenameWithoutReplacing(int fromFolder, const char* from, int toFolder, const char* to,
                           const FileSystemCalls& calls = FileSystemCalls::Kernel());
