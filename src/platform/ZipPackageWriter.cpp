/*
 * Writes a zip package strictly forwards into a QIODevice. A member is either copied in its stored
 * form by copyMember() or compressed through beginDeflated(), any number of add() calls and
 * endDeflated(); finish() then writes the central directory from m_entries. m_written counts the
 * bytes put out and supplies every offset, so nothing else may write to the device in between.
 * Only one deflated member can be under way, and the first failure sets m_failed, after which each
 * of these calls is refused.
 */
#include "platform/ZipPackageWriter.h"

#include <QIODevice>
#include <zlib.h>

#include <algorithm>
#include <limits>

namespace platform {
namespace {

constexpr qsizetype kBufferBytes = 64 * 1024;
// In a 32-bit field this value means that the real one stands in a ZIP64 record, so a size of
// exactly 0xFFFFFFFF needs ZIP64 as well.
constexpr quint64 kLargest32 = 0xFFFFFFFFu;
constexpr quint16 kZip64Version = 45;
constexpr quint16 kDataDescriptorFlag = 0x0008;
// zlib takes lengths as unsigned int.
constexpr qsizetype kLargestPiece = 1 << 30;

void Put16(QByteArray& out, quint16 value)
{
    const char bytes[] = {char(value & 0xFF), char(value >> 8)};
    out.append(bytes, 2);
}

void Put32(QByteArray& out, quint32 value)
{
    Put16(out, quint16(value & 0xFFFF));
    Put16(out, quint16(value >> 16));
}

void Put64(QByteArray& out, quint64 value)
{
    Put32(out, quint32(value & 0xFFFFFFFFu));
    Put32(out, quint32(value >> 32));
}

quint32 Saturated32(quint64 value)
{
    return value >= kLargest32 ? quint32(kLargest32) : quint32(value);
}

}  // namespace

// The state of the member being compressed. It lives on the heap and is handed on by pointer
// because zlib's inner state points back to its z_stream, which must not move. started keeps
// deflateEnd() from a stream that was never set up.
struct ZipPackageWriter::Deflater {
    z_stream stream{};
    bool started = false;
    quint32 crc = 0;
    quint64 size = 0;
    quint64 storedSize = 0;
    quint64 localOffset = 0;
    ZipMember member;
    ~Deflater()
    {
        if (started)
            deflateEnd(&stream);
    }
};

ZipPackageWriter::ZipPackageWriter(QIODevice& out, int level)
    : m_out(out), m_level(level), m_buffer(kBufferBytes, Qt::Uninitialized)
{
}

ZipPackageWriter::~ZipPackageWriter() = default;

// Each failure is final, a call out of order included: part of a member may be in the output
// already, and nothing there is taken back.
bool ZipPackageWriter::fail(const QString& reason, QString& error)
{
    m_failed = true;
    error = reason.isEmpty() ? QStringLiteral("the workbook could not be written") : reason;
    return false;
}

bool ZipPackageWriter::write(const char* data, qint64 size, QString& error)
{
    // A short write counts as a failure, so m_written stays equal to the bytes of complete writes.
    if (m_out.write(data, size) != size)
        return fail(m_out.errorString(), error);
    m_written += quint64(size);
    return true;
}

// In the ZIP64 form both 32-bit sizes are saturated and the extra field holds both real ones, even
// if only one is large: 4 bytes of id and length plus two 8-byte values make the 20 bytes stated.
bool ZipPackageWriter::writeLocalHeader(const ZipMember& member, bool zip64, QString& error)
{
    QByteArray header;
    header.reserve(30 + member.name.size() + 20);
    Put32(header, 0x04034b50);
    Put16(header, zip64 ? std::max(member.versionNeeded, kZip64Version) : member.versionNeeded);
    Put16(header, member.flags);
    Put16(header, member.method);
    Put16(header, member.modifiedTime);
    Put16(header, member.modifiedDate);
    Put32(header, member.crc);
    Put32(header, zip64 ? quint32(kLargest32) : quint32(member.storedSize));
    Put32(header, zip64 ? quint32(kLargest32) : quint32(member.size));
    Put16(header, quint16(member.name.size()));
    Put16(header, zip64 ? 20 : 0);
    header.append(member.name);
    if (zip64) {
        Put16(header, 0x0001);
        Put16(header, 16);
        Put64(header, member.size);
        Put64(header, member.storedSize);
    }
    return write(header.constData(), header.size(), error);
}

// Moves the stored bytes without inflating them, so method, CRC and sizes stay as the source's
// directory states them. Pieces are at most one buffer: 150,000 bytes go as 65,536, 65,536 and
// 18,928.
bool ZipPackageWriter::copyMember(const ZipMember& member, const ZipPackageReader& source, QString& error)
{
    if (m_failed || m_deflater)
        return fail(QStringLiteral("the package is not open for a member"), error);
    if (member.name.size() > std::numeric_limits<quint16>::max())
        return fail(QStringLiteral("a member name is too long"), error);
    // The offset is taken before the header is written, as the directory has to point at the
    // header.
    Entry entry{member, m_written};
    // CRC and sizes are known beforehand and stand in the local header, so no data descriptor
    // follows, and the flag announcing one must go.
    entry.member.flags &= quint16(~kDataDescriptorFlag);
    if (!writeLocalHeader(entry.member, member.size >= kLargest32 || member.storedSize >= kLargest32, error))
        return false;
    for (quint64 done = 0; done < member.storedSize;) {
        const qint64 piece = qint64(std::min<quint64>(member.storedSize - done, quint64(m_buffer.size())));
        if (!source.read(member.dataOffset + done, m_buffer.data(), piece, error)) {
            // The header is already out, so a failed read leaves a torn member and the package
            // cannot go on.
            m_failed = true;
            return false;
        }
        if (!write(m_buffer.constData(), piece, error))
            return false;
        done += quint64(piece);
    }
    m_entries.push_back(std::move(entry));
    return true;
}

// like supplies the name, dates, attributes and versions; method, CRC and sizes are set anew.
// sizeBound is the most bytes add() will take in total, and a member may end up shorter.
bool ZipPackageWriter::beginDeflated(const ZipMember& like, quint64 sizeBound, QString& error)
{
    if (m_failed || m_deflater)
        return fail(QStringLiteral("the package is not open for a member"), error);
    if (like.name.size() > std::numeric_limits<quint16>::max())
        return fail(QStringLiteral("a member name is too long"), error);
    auto deflater = std::make_unique<Deflater>();
    // Negative window bits give raw deflate data without zlib's header and checksum, as zip
    // members hold it.
    if (deflateInit2(&deflater->stream, m_level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return fail(QStringLiteral("no memory to compress the workbook"), error);
    deflater->started = true;
    deflater->crc = quint32(crc32(0, nullptr, 0));
    deflater->localOffset = m_written;
    deflater->member = like;
    deflater->member.method = Z_DEFLATED;
    // The CRC and the sizes follow the bytes in a data descriptor, so nothing written is
    // gone back to: a file system that refuses a write behind a file's end takes the package.
    deflater->member.flags |= kDataDescriptorFlag;
    deflater->member.crc = 0;
    deflater->member.size = 0;
    deflater->member.storedSize = 0;
    m_sizeBound = sizeBound;
    // Room for 64-bit sizes is made in the header when the member may need them.
    m_headerHasZip64 = sizeBound >= kLargest32 || deflateBound(&deflater->stream, uLong(std::min<quint64>(sizeBound, std::numeric_limits<uLong>::max()))) >= kLargest32;
    if (!writeLocalHeader(deflater->member, m_headerHasZip64, error))
        return false;
    // Set only once the header is out; until then a failure frees the compressor through the local
    // pointer.
    m_deflater = std::move(deflater);
    return true;
}

// Runs deflate() until it leaves room in the buffer, the sign that all input is taken and no
// output is waiting. With Z_FINISH it also goes on until Z_STREAM_END, or the last block would be
// cut off. Other results than Z_STREAM_ERROR are not failures here: Z_BUF_ERROR only says there
// was nothing to do.
bool ZipPackageWriter::deflateStep(int flush, QString& error)
{
    z_stream& stream = m_deflater->stream;
    int result = Z_OK;
    do {
        stream.next_out = reinterpret_cast<Bytef*>(m_buffer.data());
        stream.avail_out = uInt(m_buffer.size());
        result = deflate(&stream, flush);
        if (result == Z_STREAM_ERROR)
            return fail(QStringLiteral("the workbook could not be compressed"), error);
        const qint64 produced = m_buffer.size() - qint64(stream.avail_out);
        m_deflater->storedSize += quint64(produced);
        if (produced > 0 && !write(m_buffer.constData(), produced, error))
            return false;
    } while (stream.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
    return true;
}

bool ZipPackageWriter::add(const char* data, qsizetype size, QString& error)
{
    if (m_failed || !m_deflater)
        return fail(QStringLiteral("no member is under way"), error);
    // The total never passes m_sizeBound, so the subtraction cannot wrap. With a bound of 100 and
    // 60 bytes taken, 40 more pass and 41 are refused.
    if (quint64(size) > m_sizeBound - m_deflater->size)
        return fail(QStringLiteral("a member grew past its size"), error);
    while (size > 0) {
        const qsizetype piece = std::min(size, kLargestPiece);
        const auto* bytes = reinterpret_cast<const Bytef*>(data);
        // The CRC covers the bytes before compression and is carried from piece to piece.
        m_deflater->crc = quint32(crc32(m_deflater->crc, bytes, uInt(piece)));
        m_deflater->size += quint64(piece);
        // zlib does not write to its input; the cast only satisfies the pointer's type.
        m_deflater->stream.next_in = const_cast<Bytef*>(bytes);
        m_deflater->stream.avail_in = uInt(piece);
        if (!deflateStep(Z_NO_FLUSH, error))
            return false;
        data += piece;
        size -= piece;
    }
    return true;
}

bool ZipPackageWriter::endDeflated(QString& error)
{
    if (m_failed || !m_deflater)
        return fail(QStringLiteral("no member is under way"), error);
    m_deflater->stream.next_in = nullptr;
    m_deflater->stream.avail_in = 0;
    if (!deflateStep(Z_FINISH, error))
        return false;
    ZipMember& member = m_deflater->member;
    member.crc = m_deflater->crc;
    member.size = m_deflater->size;
    member.storedSize = m_deflater->storedSize;
    // The header was written without ZIP64, so a reader expects 4-byte sizes in the descriptor and
    // these would not fit.
    if (!m_headerHasZip64 && (member.size >= kLargest32 || member.storedSize >= kLargest32))
        return fail(QStringLiteral("a member outgrew its header"), error);
    QByteArray descriptor;
    Put32(descriptor, 0x08074b50);
    Put32(descriptor, member.crc);
    if (m_headerHasZip64) {
        // The stored size comes first here, the reverse of the ZIP64 extra field. Sizes are 8
        // bytes wide whenever the header has that field, however small the member turned out.
        Put64(descriptor, member.storedSize);
        Put64(descriptor, member.size);
    } else {
        Put32(descriptor, quint32(member.storedSize));
        Put32(descriptor, quint32(member.size));
    }
    if (!write(descriptor.constData(), descriptor.size(), error))
        return false;
    // member refers into m_deflater, so it is moved out before the reset.
    m_entries.push_back({std::move(member), m_deflater->localOffset});
    m_deflater.reset();
    return true;
}

// Builds the directory and the end records in one buffer and writes them at once. The device is
// neither flushed nor closed here.
bool ZipPackageWriter::finish(QString& error)
{
    if (m_failed || m_deflater)
        return fail(QStringLiteral("the package is not complete"), error);
    const quint64 directoryOffset = m_written;
    QByteArray directory;
    for (const Entry& entry : m_entries) {
        const ZipMember& member = entry.member;
        QByteArray zip64;
        // Only values too large for their field go in, in the order ReadZip64Extra() takes them. A
        // small member at an offset of 5 GB gets one 8-byte value, so its extra field is 12 bytes
        // long.
        for (const quint64 value : {member.size, member.storedSize, entry.localOffset})
            if (value >= kLargest32)
                Put64(zip64, value);
        Put32(directory, 0x02014b50);
        Put16(directory, member.versionMadeBy);
        Put16(directory, zip64.isEmpty() ? member.versionNeeded : std::max(member.versionNeeded, kZip64Version));
        Put16(directory, member.flags);
        Put16(directory, member.method);
        Put16(directory, member.modifiedTime);
        Put16(directory, member.modifiedDate);
        Put32(directory, member.crc);
        Put32(directory, Saturated32(member.storedSize));
        Put32(directory, Saturated32(member.size));
        Put16(directory, quint16(member.name.size()));
        Put16(directory, zip64.isEmpty() ? 0 : quint16(4 + zip64.size()));
        Put16(directory, 0);  // comment
        Put16(directory, 0);  // disk
        Put16(directory, member.internalAttributes);
        Put32(directory, member.externalAttributes);
        Put32(directory, Saturated32(entry.localOffset));
        directory.append(member.name);
        if (!zip64.isEmpty()) {
            Put16(directory, 0x0001);
            Put16(directory, quint16(zip64.size()));
            directory.append(zip64);
        }
    }
    // Taken before the end records join the same buffer, since the stated size covers the entries
    // alone.
    const quint64 directorySize = quint64(directory.size());
    const quint64 count = m_entries.size();
    const bool zip64End = count >= 0xFFFF || directorySize >= kLargest32 || directoryOffset >= kLargest32;
    if (zip64End) {
        const quint64 zip64EndOffset = directoryOffset + directorySize;
        Put32(directory, 0x06064b50);
        // The record's size without its signature and this field: 56 - 12 = 44.
        Put64(directory, 44);
        Put16(directory, kZip64Version);
        Put16(directory, kZip64Version);
        Put32(directory, 0);
        Put32(directory, 0);
        Put64(directory, count);
        Put64(directory, count);
        Put64(directory, directorySize);
        Put64(directory, directoryOffset);
        Put32(directory, 0x07064b50);
        Put32(directory, 0);
        // The locator names the ZIP64 end record's offset and stands directly before the plain end
        // record, where a reader looks for it.
        Put64(directory, zip64EndOffset);
        Put32(directory, 1);
    }
    Put32(directory, 0x06054b50);
    Put16(directory, 0);
    Put16(directory, 0);
    // With 70,000 members both counts read 0xFFFF, which sends a reader to the ZIP64 record for
    // the real number.
    Put16(directory, quint16(std::min<quint64>(count, 0xFFFF)));
    Put16(directory, quint16(std::min<quint64>(count, 0xFFFF)));
    Put32(directory, Saturated32(directorySize));
    Put32(directory, Saturated32(directoryOffset));
    Put16(directory, 0);
    return write(directory.constData(), directory.size(), error);
}

}  // namespace platform
