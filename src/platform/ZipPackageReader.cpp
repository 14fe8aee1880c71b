/*
 * Reads a zip file from its end. open() keeps a descriptor and the file's size, readDirectory()
 * finds the end record and loads the central directory whole, and readMember() turns one entry at
 * a time into a ZipMember in m_members. The file's contents all come through read(), which holds
 * each range against m_fileSize, so open() has to succeed before read() or readWhole() can give
 * anything. A member carries the absolute offset of its stored bytes: a caller can copy them piece
 * by piece through read(), or have readWhole() inflate and check them in memory.
 */
#include "platform/ZipPackageReader.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Signatures as Le32() gives them: a local header begins with the bytes 50 4B 03 04, which read as
// 0x04034b50 because zip numbers are little-endian.
constexpr quint32 kLocalHeader = 0x04034b50;
constexpr quint32 kDirectoryEntry = 0x02014b50;
constexpr quint32 kDirectoryEnd = 0x06054b50;
constexpr quint32 kZip64DirectoryEnd = 0x06064b50;
constexpr quint32 kZip64Locator = 0x07064b50;
// These count only the fixed part of a record; a name, extra field or comment behind it has its
// length stated inside the record.
constexpr qint64 kLocalHeaderBytes = 30;
constexpr qint64 kDirectoryEntryBytes = 46;
constexpr qint64 kDirectoryEndBytes = 22;
constexpr qint64 kZip64DirectoryEndBytes = 56;
constexpr qint64 kZip64LocatorBytes = 20;
constexpr qint64 kLongestComment = 0xFFFF;
// A package's directory lists a few dozen members; a larger one is no workbook of ours.
constexpr quint64 kLargestDirectory = 16 * 1024 * 1024;

// Goes through unsigned char because plain char may be signed: a low byte of 0xFF would widen to
// -1 and set all the higher bits. Reading byte by byte also needs no alignment.
quint16 Le16(const char* at)
{
    const auto* b = reinterpret_cast<const unsigned char*>(at);
    return quint16(b[0] | (b[1] << 8));
}

quint32 Le32(const char* at)
{
    return quint32(Le16(at)) | (quint32(Le16(at + 2)) << 16);
}

quint64 Le64(const char* at)
{
    return quint64(Le32(at)) | (quint64(Le32(at + 4)) << 32);
}

// Whether [offset, offset + size) lies within [0, end).
bool Within(quint64 offset, quint64 size, quint64 end)
{
    // Compared by subtraction because offset + size could wrap around 64 bits. With offset 90,
    // size 20 and end 100 the first test holds, then 20 <= 10 fails.
    return offset <= end && size <= end - offset;
}

// The ZIP64 extra field's values take the place of the directory entry's fields that hold
// their largest value, in this order; false when the field is missing or too short.
bool ReadZip64Extra(const char* extra, qsizetype size, ZipMember& member, quint64& localOffset)
{
    // Only saturated fields have a value in the block, packed without gaps: when localOffset alone
    // is saturated, its 8 bytes come first.
    quint64* const fields[] = {&member.size, &member.storedSize, &localOffset};
    const quint64 saturated[] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    for (qsizetype at = 0; at + 4 <= size;) {
        const quint16 id = Le16(extra + at);
        const quint16 length = Le16(extra + at + 2);
        // A block that claims more than the extra field has left is refused here, before Le64()
        // could read past the end.
        if (at + 4 + length > size)
            return false;
        if (id == 0x0001) {
            qsizetype field = at + 4;
            for (int i = 0; i < 3; ++i) {
                if (*fields[i] != saturated[i])
                    continue;
                // Reached when the block is too short for the saturated fields, such as a length
                // of 8 with two of them to fill.
                if (field + 8 > at + 4 + length)
                    return false;
                *fields[i] = Le64(extra + field);
                field += 8;
            }
            return true;
        }
        at += 4 + length;
    }
    return false;
}

}  // namespace

// m_members is emptied first and filled entry by entry, so after a failure it may hold part of a
// directory. members() counts only once this returned true.
bool ZipPackageReader::open(const QString& path, QString& error)
{
    m_members.clear();
    // O_NOFOLLOW makes the call fail when the path's last part is a symbolic link, and O_CLOEXEC
    // keeps the descriptor out of programs started later.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || !m_file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        error = QString::fromLocal8Bit(std::strerror(fd < 0 ? errno : EBADF));
        // QFile did not take the descriptor over, so it is still to be closed here; after a
        // successful open AutoCloseHandle leaves that to m_file.
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    struct stat status {};
    // The size is asked of the open descriptor and not of the path, so it belongs to the very file
    // that is read even if the path is replaced meanwhile.
    if (::fstat(m_file.handle(), &status) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    m_fileSize = quint64(status.st_size);
    return readDirectory(error);
}

// pread() takes its offset with each call and leaves the file position alone, so members can be
// read in any order. It may give fewer bytes than asked for, hence the loop that goes on from
// done.
bool ZipPackageReader::read(quint64 offset, char* data, qint64 size, QString& error) const
{
    if (!Within(offset, quint64(size), m_fileSize)) {
        error = QStringLiteral("a member reaches past the end of the file");
        return false;
    }
    qint64 done = 0;
    while (done < size) {
        const ssize_t got = ::pread(m_file.handle(), data + done, size_t(size - done), off_t(offset + quint64(done)));
        if (got < 0 && errno == EINTR)
            continue;
        // Zero bytes inside a range that passed the check mean the file was shortened after open()
        // took its size.
        if (got <= 0) {
            error = got < 0 ? QString::fromLocal8Bit(std::strerror(errno)) : QStringLiteral("the file ends early");
            return false;
        }
        done += got;
    }
    return true;
}

// Holds the stored and the inflated bytes at the same time. Sizes are compared with zlib's uInt
// first, since the casts further down would cut a larger one short. After a false result out may
// be resized and partly filled, so its content must not be used.
bool ZipPackageReader::readWhole(const ZipMember& member, qint64 limit, QByteArray& out, QString& error) const
{
    const QString name = QString::fromUtf8(member.name);
    if (member.size > quint64(limit) || member.size > quint64(std::numeric_limits<uInt>::max())
        || member.storedSize > quint64(std::numeric_limits<uInt>::max())) {
        error = QStringLiteral("%1 is larger than expected").arg(name);
        return false;
    }
    QByteArray stored(qsizetype(member.storedSize), Qt::Uninitialized);
    if (!read(member.dataOffset, stored.data(), stored.size(), error))
        return false;
    if (member.method == 0) {
        // Bytes stored as they are go out unchanged, so both stated sizes have to agree.
        if (member.storedSize != member.size || crc32(0, reinterpret_cast<const Bytef*>(stored.constData()), uInt(stored.size())) != member.crc) {
            error = QStringLiteral("%1 is damaged or not the size it states").arg(name);
            return false;
        }
        out = std::move(stored);
        return true;
    }
    if (member.method != Z_DEFLATED) {
        error = QStringLiteral("%1 is stored in an unknown way").arg(name);
        return false;
    }
    out.resize(qsizetype(member.size));
    z_stream stream{};
    // Negative window bits select raw deflate data, which is what zip holds: no zlib header and no
    // checksum of its own, so the CRC is compared here.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        error = QStringLiteral("no memory to read %1").arg(name);
        return false;
    }
    stream.next_in = reinterpret_cast<Bytef*>(stored.data());
    stream.avail_in = uInt(stored.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    // A stream that needs more room than the stated size ends in Z_BUF_ERROR, not Z_STREAM_END.
    const int result = inflate(&stream, Z_FINISH);
    // The avail_in test refuses bytes left over behind the deflate stream's end, the total_out
    // test a stream that ends before the stated size.
    const bool whole = result == Z_STREAM_END && stream.avail_in == 0 && stream.total_out == member.size
        && crc32(0, reinterpret_cast<const Bytef*>(out.constData()), uInt(out.size())) == member.crc;
    inflateEnd(&stream);
    if (!whole) {
        error = QStringLiteral("%1 is damaged or not the size it states").arg(name);
        return false;
    }
    return true;
}

bool ZipPackageReader::readDirectory(QString& error)
{
    if (m_fileSize < quint64(kDirectoryEndBytes)) {
        error = QStringLiteral("not a zip file");
        return false;
    }
    // The end record stands last, behind a comment of at most 65,535 bytes that states its length.
    const qint64 tailSize = qint64(std::min<quint64>(m_fileSize, kDirectoryEndBytes + kLongestComment));
    const quint64 tailOffset = m_fileSize - quint64(tailSize);
    QByteArray tail(tailSize, Qt::Uninitialized);
    if (!read(tailOffset, tail.data(), tailSize, error))
        return false;
    qsizetype end = tailSize - kDirectoryEndBytes;
    // Searches backwards from the last place the record fits. The comment length must lead exactly
    // to the file's end, so a signature inside a comment is passed over unless its length fits
    // too. Without a comment the first try matches.
    for (; end >= 0; --end) {
        const char* record = tail.constData() + end;
        if (Le32(record) == kDirectoryEnd && end + kDirectoryEndBytes + Le16(record + 20) == tailSize)
            break;
    }
    if (end < 0) {
        error = QStringLiteral("not a zip file");
        return false;
    }
    const char* record = tail.constData() + end;
    if (Le16(record + 4) != 0 || Le16(record + 6) != 0 || Le16(record + 8) != Le16(record + 10)) {
        error = QStringLiteral("a zip file spread over several disks");
        return false;
    }
    quint64 count = Le16(record + 10);
    quint64 directorySize = Le32(record + 12);
    quint64 directoryOffset = Le32(record + 16);
    quint64 directoryEnd = tailOffset + quint64(end);
    // One saturated field is enough to need the ZIP64 records. The locator fills the 20 bytes
    // right before the end record and gives the offset of the ZIP64 end record, which must lie
    // wholly before the locator.
    if (count == 0xFFFF || directorySize == 0xFFFFFFFFu || directoryOffset == 0xFFFFFFFFu) {
        char locator[kZip64LocatorBytes];
        char zip64End[kZip64DirectoryEndBytes];
        if (directoryEnd < quint64(kZip64LocatorBytes) || !read(directoryEnd - kZip64LocatorBytes, locator, kZip64LocatorBytes, error)
            || Le32(locator) != kZip64Locator || Le32(locator + 4) != 0 || Le32(locator + 16) != 1) {
            error = QStringLiteral("its ZIP64 locator is missing or damaged");
            return false;
        }
        const quint64 zip64EndOffset = Le64(locator + 8);
        if (!Within(zip64EndOffset, kZip64DirectoryEndBytes, directoryEnd - kZip64LocatorBytes)
            || !read(zip64EndOffset, zip64End, kZip64DirectoryEndBytes, error) || Le32(zip64End) != kZip64DirectoryEnd
            || Le32(zip64End + 16) != 0 || Le32(zip64End + 20) != 0 || Le64(zip64End + 24) != Le64(zip64End + 32)) {
            error = QStringLiteral("its ZIP64 end record is missing or damaged");
            return false;
        }
        count = Le64(zip64End + 32);
        directorySize = Le64(zip64End + 40);
        directoryOffset = Le64(zip64End + 48);
        // The directory now has to end before the ZIP64 end record instead of the plain one.
        directoryEnd = zip64EndOffset;
    }
    // This bounds both allocations below: the directory by kLargestDirectory, and count by the 46
    // bytes an entry takes at least, so 460 bytes can state at most 10 members.
    if (!Within(directoryOffset, directorySize, directoryEnd) || directorySize > kLargestDirectory
        || count > directorySize / kDirectoryEntryBytes) {
        error = QStringLiteral("its central directory lies outside the file");
        return false;
    }
    QByteArray directory(qsizetype(directorySize), Qt::Uninitialized);
    if (!read(directoryOffset, directory.data(), qint64(directorySize), error))
        return false;
    m_members.reserve(std::size_t(count));
    qsizetype at = 0;
    for (quint64 i = 0; i < count; ++i)
        if (!readMember(directory, at, directoryOffset, error))
            return false;
    // The entries must fill the directory exactly; bytes left over mean the count and the size
    // disagree.
    if (at != directory.size()) {
        error = QStringLiteral("its central directory holds more than its members");
        return false;
    }
    return true;
}

// Takes the entry at at and moves at behind it only when every check passed. directoryOffset is
// the upper limit for the local header and the stored bytes alike.
bool ZipPackageReader::readMember(const QByteArray& directory, qsizetype& at, quint64 directoryOffset, QString& error)
{
    const char* entry = directory.constData() + at;
    if (at + kDirectoryEntryBytes > directory.size() || Le32(entry) != kDirectoryEntry) {
        error = QStringLiteral("its central directory is damaged");
        return false;
    }
    const qsizetype nameLength = Le16(entry + 28);
    const qsizetype extraLength = Le16(entry + 30);
    const qsizetype commentLength = Le16(entry + 32);
    if (at + kDirectoryEntryBytes + nameLength + extraLength + commentLength > directory.size()) {
        error = QStringLiteral("its central directory is damaged");
        return false;
    }
    ZipMember member;
    member.versionMadeBy = Le16(entry + 4);
    member.versionNeeded = Le16(entry + 6);
    member.flags = Le16(entry + 8);
    member.method = Le16(entry + 10);
    member.modifiedTime = Le16(entry + 12);
    member.modifiedDate = Le16(entry + 14);
    member.crc = Le32(entry + 16);
    member.storedSize = Le32(entry + 20);
    member.size = Le32(entry + 24);
    member.internalAttributes = Le16(entry + 36);
    member.externalAttributes = Le32(entry + 38);
    quint64 localOffset = Le32(entry + 42);
    member.name = QByteArray(entry + kDirectoryEntryBytes, nameLength);
    if (Le16(entry + 34) != 0) {
        error = QStringLiteral("a zip file spread over several disks");
        return false;
    }
    if ((member.size == 0xFFFFFFFFu || member.storedSize == 0xFFFFFFFFu || localOffset == 0xFFFFFFFFu)
        && !ReadZip64Extra(entry + kDirectoryEntryBytes + nameLength, extraLength, member, localOffset)) {
        error = QStringLiteral("%1: its ZIP64 sizes are missing").arg(QString::fromUtf8(member.name));
        return false;
    }
    if (member.flags & 0x0001) {
        error = QStringLiteral("%1 is encrypted").arg(QString::fromUtf8(member.name));
        return false;
    }
    char local[kLocalHeaderBytes];
    if (!Within(localOffset, kLocalHeaderBytes, directoryOffset) || !read(localOffset, local, kLocalHeaderBytes, error)
        || Le32(local) != kLocalHeader) {
        error = QStringLiteral("%1: its local header is missing").arg(QString::fromUtf8(member.name));
        return false;
    }
    // The lengths come from the local header because its extra field may differ from the
    // directory's. A header at 1000 with a 19-byte name and no extra field puts the data at 1000 +
    // 30 + 19 = 1049.
    member.dataOffset = localOffset + kLocalHeaderBytes + Le16(local + 26) + Le16(local + 28);
    if (!Within(member.dataOffset, member.storedSize, directoryOffset)) {
        error = QStringLiteral("%1 reaches past its place in the file").arg(QString::fromUtf8(member.name));
        return false;
    }
    m_members.push_back(std::move(member));
    at += kDirectoryEntryBytes + nameLength + extraLength + commentLength;
    return true;
}

}  // namespace platform
