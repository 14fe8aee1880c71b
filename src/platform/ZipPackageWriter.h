#pragma once
// Writes a zip package into a device, member by member: a member of another package copied as
// it is stored (its compressed bytes, CRC and sizes untouched), or a member deflated here from
// bytes handed in pieces. Bytes are written front to back only: a deflated member's CRC and
// sizes follow its bytes in a data descriptor, so any device takes it. ZIP64 records
// are written only where a size or an offset needs them. Memory stays at one fixed buffer and,
// while a member is deflated, zlib's state.

#include "platform/ZipPackageReader.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class QIODevice;

namespace platform {

class ZipPackageWriter {
public:
    // level: zlib's compression level for the deflated members.
    ZipPackageWriter(QIODevice& out, int level);
    ~ZipPackageWriter();
    ZipPackageWriter(const ZipPackageWriter&) = delete;
    ZipPackageWriter& operator=(const ZipPackageWriter&) = delete;

    // Copies the member's stored bytes from source as they are.
    bool copyMember(const ZipMember& member, const ZipPackageReader& source, QString& error);
    // Starts a member named and dated as like, deflated from what add() is given; at most
    // sizeBound bytes may follow.
    bool beginDeflated(const ZipMember& like, quint64 sizeBound, QString& error);
    bool add(const char* data, qsizetype size, QString& error);
    // Ends the member begun and writes its CRC and sizes into its header.
    bool endDeflated(QString& error);
    // Writes the central directory: the package is whole once this returned true.
    bool finish(QString& error);

private:
    struct Entry {
        ZipMember member;
        quint64 localOffset = 0;
    };
    struct Deflater;

    bool write(const char* data, qint64 size, QString& error);
    bool writeLocalHeader(const ZipMember& member, bool zip64, QString& error);
    bool deflateStep(int flush, QString& error);
    bool fail(const QString& reason, QString& error);

    QIODevice& m_out;
    int m_level;
    quint64 m_written = 0;  // bytes of the package written
    QByteArray m_buffer;
    std::vector<Entry> m_entries;
    std::unique_ptr<Deflater> m_deflater;  // of the member under way
    quint64 m_sizeBound = 0;
    bool m_headerHasZip64 = false;
    bool m_failed = false;
};

}  // namespace platform
