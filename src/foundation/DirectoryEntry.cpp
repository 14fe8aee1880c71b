/*
 * Asks lstat, which does not follow links, whether a path exists.
 */
#include "foundation/DirectoryEntry.h"

#include <QFile>

#include <sys/stat.h>

bool HasDirectoryEntry(const QString& path)
{
    struct stat entry {};
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &entry) == 0;
}
