#pragma once
// Whether a name is in use in its folder. Unlike QFileInfo::exists, a symbolic link counts
// whatever it points at (a dangling one included), since writing "through" it would put the
// file wherever the link leads.

#include <QString>

bool HasDirectoryEntry(const QString& path);
