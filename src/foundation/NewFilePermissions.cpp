#include "foundation/NewFilePermissions.h"

#include "foundation/FileSystemCalls.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// The process's umask, read without changing it (umask() would set it while other threads may
// create files); 022 where the kernel does not report it.
mode_t CurrentUmask()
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
                return mode_t(mask & 0777u);
        }
    }
    return 022;
}

}  // namespace

mode_t NewFileMode()
{
    return 0666 & ~CurrentUmask();
}

mode_t ModeToKeep(int folder, const char* name)
{
    struct stat entry {};
    if (::fstatat(folder, name, &entry, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(entry.st_mode))
        return entry.st_mode & 0777;
    return NewFileMode();
}

std::optional<mode_t> ModeOnPlacing(int folder, const char* name, bool scratch, bool ownerOnly)
{
    if (ownerOnly)
        return mode_t(S_IRUSR | S_IWUSR);
    if (scratch)
        return std::nullopt;
    return ModeToKeep(folder, name);
}

int ApplyMode(const FileSystemCalls& calls, int descriptor, mode_t mode)
{
    if (calls.changeMode(descriptor, mode) == 0)
        return 0;
    const int error = errno;
    // EOPNOTSUPP and ENOTSUP are one number on Linux.
    return error == EPERM || error == ENOSYS || error == EOPNOTSUPP ? 0 : error;
}
