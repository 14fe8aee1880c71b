#include "foundation/OutputFile.h"

#include "foundation/PrivateFolder.h"

#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

OutputFile::OutputFile(const QString& path) : m_path(path)
{
    if (!IsScratchPath(path)) m_synced = std::make_unique<QSaveFile>(path);
}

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
    if (m_synced) return m_synced->open(QIODevice::WriteOnly);
    // A unique name beside the target, kept after closing so it can be renamed over the target.
    QTemporaryFile temporary(m_path + QStringLiteral(".XXXXXX"));
    temporary.setAutoRemove(false);
    if (!temporary.open()) return false;
    const QString name = temporary.fileName();
    temporary.close();
    m_scratch = std::make_unique<QFile>(name);
    if (!m_scratch->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QFile::remove(name);
        m_scratch.reset();
        return false;
    }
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
    if (m_synced) return m_synced.get();
    return m_scratch.get();
}

bool OutputFile::commit()
{
    if (m_synced) return m_synced->commit();
    if (!m_scratch) return false;
    const QString name = m_scratch->fileName();
    m_scratch->close();
    const bool written = !m_failed && m_scratch->error() == QFileDevice::NoError;
    m_scratch.reset();
    // rename() replaces an existing target in one step.
    if (written && std::rename(QFile::encodeName(name).constData(), QFile::encodeName(m_path).constData()) == 0)
        return true;
    QFile::remove(name);
    return false;
}

void OutputFile::cancelWriting()
{
    if (m_synced) {
        if (m_synced->isOpen()) m_synced->cancelWriting();
        return;
    }
    if (!m_scratch) return;
    const QString name = m_scratch->fileName();
    m_scratch->close();
    m_scratch.reset();
    QFile::remove(name);
}

QString OutputFile::errorString() const
{
    if (m_synced) return m_synced->errorString();
    return m_scratch ? m_scratch->errorString() : QString();
}
