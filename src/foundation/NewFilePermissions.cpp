#include "foundation/NewFilePermissions.h"

#include <QFile>

#include <sys/stat.h>

namespace {

// The process's umask, read without changing it (umask() would set it while other threads may
// create files); 022 where the kernel does not report it.
unsigned CurrentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!status.atEnd()) {
            const QByteArray line = status.readLine();
            if (!line.startsWith("Umask:"))
                continue;
            bool ok = false;
            const unsigned mask = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok)
                return mask & 0777u;
        }
    }
    return 022u;
}

}  // namespace

QFileDevice::Permissions NewFilePermissions()
{
    const unsigned mode = 0666u & ~CurrentUmask();
    QFileDevice::Permissions permissions;
    if (mode & 0400u) permissions |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & 0200u) permissions |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & 0040u) permissions |= QFileDevice::ReadGroup;
    if (mode & 0020u) permissions |= QFileDevice::WriteGroup;
    if (mode & 0004u) permissions |= QFileDevice::ReadOther;
    if (mode & 0002u) permissions |= QFileDevice::WriteOther;
    return permissions;
}

QFileDevice::Permissions PermissionsToKeep(const QString& path)
{
    // A link's target is none of ours to copy from: only a regular file at the name itself counts.
    struct stat entry {};
    if (::lstat(QFile::encodeName(path).constData(), &entry) == 0 && S_ISREG(entry.st_mode))
        return QFile::permissions(path);
    return NewFilePermissions();
}
