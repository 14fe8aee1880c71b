/*
 * Opens a path without blocking and keeps the descriptor only when it is a regular file; otherwise
 * the reason stays in m_error. m_fd is set last, so every early return leaves it at -1 and the
 * destructor closes nothing.
 */
#include "platform/ReadOnlyFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

ReadOnlyFile::ReadOnlyFile(const QString& path)
{
    if (path.isEmpty()) {
        m_error = QString::fromLocal8Bit(std::strerror(ENOENT));
        return;
    }
    // Not blocking in the opening itself (a pipe nobody writes to would hold it for ever).
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    struct stat what {};
    // Asked of the descriptor, not the path, so the answer is about the file that was opened.
    if (::fstat(fd, &what) != 0 || !S_ISREG(what.st_mode)) {
        m_error = QStringLiteral("not a regular file");
        m_notOrdinary = true;
        ::close(fd);
        return;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return;
    }
    m_fd = fd;
}

QString NotOrdinaryFileReason()
{
    return QStringLiteral("不是普通文件");
}

ReadOnlyFile::~ReadOnlyFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

}  // namespace platform
