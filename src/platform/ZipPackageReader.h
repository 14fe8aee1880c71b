#pragma once
// A zip file's members as its central directory lists them, for copying them into another zip.
// Every offset and length the file states is checked against the file before it is used: a
// member's stored bytes lie between its local header and the central directory, names and
// extra fields inside the directory, and ZIP64 records are followed only where the file says
// it has them. Multi-disk and encrypted packages are refused.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <vector>

namespace platform {

struct ZipMember {
    QByteArray name;
    quint16 versionMadeBy = 0;
    quint16 versionNeeded = 0;
    quint16 flags = 0;
    quint16 method = 0;
    quint16 modifiedTime = 0;
    quint16 modifiedDate = 0;
    quint16 internalAttributes = 0;
    quint32 externalAttributes = 0;
    quint32 crc = 0;
    quint64 storedSize = 0;  // the bytes in the file, compressed
    quint64 size = 0;        // once inflated
    quint64 dataOffset = 0;  // where the stored bytes begin
};

class ZipPackageReader {
public:
    // Opens the file at path without following a link; false with a reason when it cannot be
    // read or is no zip this reader takes.
    bool open(const QString& path, QString& error);
    const std::vector<ZipMember>& members() const { return m_members; }
    // Reads size bytes at offset; false with a reason when the file ends before.
    bool read(quint64 offset, char* data, qint64 size, QString& error) const;
    // The member's bytes as they were before they were stored, into out; false with a reason
    // when they are stored in a way other than deflated or as they are, damaged, not the size
    // the directory states or larger than limit.
    bool readWhole(const ZipMember& member, qint64 limit, QByteArray& out, QString& error) const;

private:
    bool readDirectory(QString& error);
    bool readMember(const QByteArray& directory, qsizetype& at, quint64 directoryOffset, QString& error);

    QFile m_file;
    quint64 m_fileSize = 0;
    std::vector<ZipMember> m_members;
};

}  // namespace platform
