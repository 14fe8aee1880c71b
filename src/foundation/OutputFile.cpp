#include "foundation/OutputFile.h"

#include "foundation/NewFilePermissions.h"
#include "foundation/PrivateFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The permissions the new file takes: those of the regular file it replaces, else a new file's.
// A link's target is none of ours to copy from.
QFileDevice::Permissions PermissionsFor(const QString& path)
{
    struct stat entry {};
    if (::lstat(QFile::encodeName(path).constData(), &entry) == 0 && S_ISREG(entry.st_mode))
        return PermissionsToKeep(path);
    return NewFilePermissions();
}

}  // namespace

OutputFile::OutputFile(const QString& path) : m_path(path), m_kept(!IsScratchPath(path)) {}

OutputFile::~OutputFile()
{
    cancelWriting();
}

bool OutputFile::IsScratchPath(const QString& path)
{
    const QString root = PrivateTemporaryRoot();
    return !root.isEmpty() && QFileInfo(path).absoluteFilePath().startsWith(root + QLatin1Char('/'));
}

bool OutputFile::open()
{
    // A unique hidden name beside the target, kept after closing so it can be renamed over the
    // target; until then a folder's listing shows no half-written file.
    const QFileInfo target(m_path);
    QTemporaryFile temporary(target.dir().filePath(QLatin1Char('.') + target.fileName() + QStringLiteral(".XXXXXX")));
    temporary.setAutoRemove(false);
    if (!temporary.open()) {
        m_error = temporary.errorString();
        return false;
    }
    const QString name = temporary.fileName();
    temporary.close();
    m_pending = std::make_unique<QFile>(name);
    if (!m_pending->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_error = m_pending->errorString();
        QFile::remove(name);
        m_pending.reset();
        return false;
    }
    m_failed = false;
    return true;
}

qint64 OutputFile::write(const char* data, qint64 size)
{
    QIODevice* target = device();
    const qint64 written = target ? target->write(data, size) : -1;
    if (written != size) m_failed = true;
    return written;
}

QIODevice* OutputFile::device()
{
    return m_pending.get();
}

bool OutputFile::commit()
{
    if (!m_pending) return false;
    const QString name = m_pending->fileName();
    bool written = !m_failed && m_pending->flush() && m_pending->error() == QFileDevice::NoError;
    if (written && m_kept && ::fsync(m_pending->handle()) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        written = false;
    }
    if (!written && m_error.isEmpty()) m_error = m_pending->errorString();
    m_pending->close();
    m_pending.reset();
    if (written && m_kept) QFile::setPermissions(name, PermissionsFor(m_path));
    // rename() replaces an existing target (a link included, which it does not follow) in one step.
    if (written && std::rename(QFile::encodeName(name).constData(), QFile::encodeName(m_path).constData()) == 0)
        return true;
    if (written) m_error = QString::fromLocal8Bit(std::strerror(errno));
    QFile::remove(name);
    return false;
}

void OutputFile::cancelWriting()
{
    if (!m_pending) return;
    const QString name = m_pending->fileName();
    m_pending->close();
    m_pending.reset();
    QFile::remove(name);
}

QString OutputFile::errorString() const
{
    if (m_pending) return m_pending->errorString();
    return m_error;
}
