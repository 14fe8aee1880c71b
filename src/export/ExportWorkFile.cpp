#include "export/ExportWorkFile.h"

#include "foundation/NewFilePermissions.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

ExportWorkFile::~ExportWorkFile()
{
    Remove();
}

ExportWorkFile::ExportWorkFile(ExportWorkFile&& other) noexcept : m_path(std::exchange(other.m_path, QString())) {}

ExportWorkFile& ExportWorkFile::operator=(ExportWorkFile&& other) noexcept
{
    if (this != &other) {
        Remove();
        m_path = std::exchange(other.m_path, QString());
    }
    return *this;
}

QByteArray ExportWorkFile::Bytes() const
{
    QFile file(m_path);
    return !m_path.isEmpty() && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void ExportWorkFile::Remove()
{
    if (!m_path.isEmpty())
        QFile::remove(m_path);
    m_path.clear();
}

bool ExportWorkFile::MoveTo(const QString& target, QString* reason)
{
    if (m_path.isEmpty()) {
        if (reason)
            *reason = QStringLiteral("没有文件");
        return false;
    }
    // The work file is private to the user; the export gets what the file it replaces had, or
    // what a new file of the user gets.
    QFile::setPermissions(m_path, PermissionsToKeep(target));
    // rename() replaces the target atomically on one file system.
    if (std::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(target).constData()) == 0) {
        m_path.clear();
        return true;
    }
    if (errno != EXDEV) {
        if (reason)
            *reason = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Another file system: copied beside the target, then renamed over it.
    QFile source(m_path);
    QSaveFile copy(target);
    if (!source.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly)) {
        if (reason)
            *reason = source.isOpen() ? copy.errorString() : source.errorString();
        return false;
    }
    char buffer[1 << 16];
    for (qint64 read; (read = source.read(buffer, sizeof buffer)) > 0;) {
        if (copy.write(buffer, read) != read) {
            if (reason)
                *reason = copy.errorString();
            return false;
        }
    }
    if (!copy.commit()) {
        if (reason)
            *reason = copy.errorString();
        return false;
    }
    Remove();
    return true;
}
