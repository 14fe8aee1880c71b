#pragma once
// Gives a file a name chosen because it was free, without taking the name from whatever got it
// since: a file, a folder or a link (a dangling one included) at the name stays where it is.

// Renames from (in fromFolder) to to (in toFolder); folders are descriptors, AT_FDCWD for the
// working folder. 0, or the errno: EEXIST when the name is in use. Where the file system cannot
// rename without replacing, a second link is made and the first removed; where it makes no links
// either (network shares, FAT), the name is looked at just before a plain rename, the best such a
// file system allows.
int RenameWithoutReplacing(int fromFolder, const char* from, int toFolder, const char* to);
