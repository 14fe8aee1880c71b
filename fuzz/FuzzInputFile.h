#pragma once
// For targets whose code under test reads files: the input bytes written to a file of the given
// name in a private temporary folder that lives as long as the process.

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

inline QString FuzzFolder()
{
    static QTemporaryDir folder;
    return folder.path();
}

// The path written, or empty text when the file could not be written.
inline QString WriteFuzzInput(const QString& name, const uint8_t* data, size_t size)
{
    const QString path = FuzzFolder() + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    return path;
}
