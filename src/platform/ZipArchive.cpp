/*
 * Reads the members of a zip archive through libzip, piece by piece, and hands XML members to
 * callbacks token by token. One of the two opening methods must succeed first; the reading methods
 * then share that archive handle, one stop token and one budget of inflated bytes that runs down
 * from member to member. readXml tries PlainXmlReader first and falls back to streamXml, which
 * reads the member again from its first byte.
 */
#include "platform/ZipArchive.h"

#include "platform/PlainXmlReader.h"

#include <QFile>
#include <QXmlStreamReader>
#include <zip.h>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>
#include <limits>

namespace platform {
namespace {
// The stop token and the budget are looked at once per piece, so a smaller piece reacts sooner at
// the price of more calls.
constexpr qint64 kChunkBytes = 64 * 1024;

// Closes the member on the many early returns of the reading loops. It may hold null after a
// failed zip_fopen_index, so callers test get() before reading.
class ZipMemberFile {
public:
    explicit ZipMemberFile(zip_file_t* file) : m_file(file) {}
    ~ZipMemberFile() { if (m_file) zip_fclose(m_file); }
    ZipMemberFile(const ZipMemberFile&) = delete;
    ZipMemberFile& operator=(const ZipMemberFile&) = delete;
    zip_file_t* get() const { return m_file; }

private:
    zip_file_t* m_file;
};
}  // namespace

ZipArchive::ZipArchive(qint64 inflateBudget, std::stop_token stop) : m_budget(inflateBudget), m_stop(std::move(stop)) {}

// Charges a piece that is already inflated. With a budget of 100000, a first piece of 65536 leaves
// 34464 and passes, a second leaves -31072 and fails; landing exactly on 0 still passes.
bool ZipArchive::takePiece(qint64 bytes, QString& error)
{
    if (m_stop.stop_requested()) {
        error = QStringLiteral("the read was stopped");
        return false;
    }
    m_budget -= bytes;
    if (m_budget < 0) {
        error = QStringLiteral("workbook content too large");
        return false;
    }
    return true;
}

ZipArchive::~ZipArchive()
{
    // zip_discard frees the handle without writing anything back to the archive.
    if (m_zip)
        zip_discard(m_zip);
}

bool ZipArchive::open(const QString& path, QString& error)
{
    int code = 0;
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (m_zip)
        return true;
    error = OpenError(code);
    return false;
}

bool ZipArchive::openDescriptor(int fd, QString& error)
{
    // libzip takes the descriptor it is given and reads it from its current offset.
    const int copy = fd >= 0 ? ::fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
    // A duplicate shares its offset with the original, so this rewind moves the caller's
    // descriptor too. A descriptor that cannot seek, such as a pipe, is refused here.
    if (copy < 0 || ::lseek(copy, 0, SEEK_SET) != 0) {
        if (copy >= 0)
            ::close(copy);
        error = OpenError(ZIP_ER_OPEN);
        return false;
    }
    int code = 0;
    m_zip = zip_fdopen(copy, ZIP_RDONLY, &code);
    // On success libzip owns the copy and closes it with the archive; on failure the copy is still
    // ours to close. The caller's own descriptor stays open either way.
    if (m_zip)
        return true;
    ::close(copy);
    error = OpenError(code);
    return false;
}

QString ZipArchive::OpenError(int code)
{
    zip_error_t zipError;
    zip_error_init_with_code(&zipError, code);
    // Copied into a QString before zip_error_fini, which may free the text.
    const QString error = QString::fromUtf8(zip_error_strerror(&zipError));
    zip_error_fini(&zipError);
    return error;
}

bool ZipArchive::contains(const QString& member) const
{
    // The same case-blind lookup as in streamXml and readXml, so a name found here is found there
    // as well.
    return m_zip && zip_name_locate(m_zip, member.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
}

bool ZipArchive::readEveryMember(QString& error, const MemberCheck& onMember)
{
    if (!m_zip) {
        error = QStringLiteral("no archive");
        return false;
    }
    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    QByteArray chunk(kChunkBytes, Qt::Uninitialized);
    for (zip_int64_t index = 0; index < count; ++index) {
        const char* name = zip_get_name(m_zip, zip_uint64_t(index), 0);
        const QString member = name ? QString::fromUtf8(name) : QStringLiteral("#%1").arg(index);
        ZipMemberFile file(zip_fopen_index(m_zip, zip_uint64_t(index), 0));
        if (!file.get()) {
            error = QStringLiteral("%1: %2").arg(member, QString::fromUtf8(zip_strerror(m_zip)));
            return false;
        }
        // libzip compares the CRC once the last byte was read.
        QByteArray bytes;
        for (;;) {
            const zip_int64_t read = zip_fread(file.get(), chunk.data(), zip_uint64_t(chunk.size()));
            if (read < 0) {
                error = QStringLiteral("%1: %2").arg(member, QString::fromUtf8(zip_file_strerror(file.get())));
                return false;
            }
            if (read == 0)
                break;
            if (!takePiece(read, error)) {
                error = QStringLiteral("%1: %2").arg(member, error);
                return false;
            }
            // Without a callback the pass only proves that each member inflates and matches its
            // CRC, and holds one piece at a time; with one, the whole member is gathered in
            // memory.
            if (onMember)
                bytes.append(chunk.constData(), qsizetype(read));
        }
        if (onMember && !onMember(member, bytes, error))
            return false;
    }
    return true;
}

// Adds up the sizes the archive states, without inflating anything; a member that states no size
// counts as nothing.
qint64 ZipArchive::statedInflatedBytes() const
{
    if (!m_zip)
        return 0;
    qint64 total = 0;
    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE))
            total += qint64(std::min<zip_uint64_t>(stat.size, zip_uint64_t(std::numeric_limits<qint64>::max() / 2)));
        // Keeps the sum from overflowing: it is at most a quarter of the qint64 range before an
        // addition, and one addition is capped at half. The total returned is then a partial one,
        // but already huge.
        if (total > std::numeric_limits<qint64>::max() / 4)
            break;
    }
    return total;
}

bool ZipArchive::streamXml(const QString& member, const std::function<bool(QXmlStreamReader&)>& onToken, QString& error)
{
    const zip_int64_t index = m_zip ? zip_name_locate(m_zip, member.toUtf8().constData(), ZIP_FL_NOCASE) : -1;
    if (index < 0) {
        error = QStringLiteral("missing part %1").arg(member);
        return false;
    }
    ZipMemberFile file(zip_fopen_index(m_zip, zip_uint64_t(index), 0));
    if (!file.get()) {
        error = QStringLiteral("%1: %2").arg(member, QString::fromUtf8(zip_strerror(m_zip)));
        return false;
    }
    QXmlStreamReader xml;
    QByteArray chunk(kChunkBytes, Qt::Uninitialized);
    // Bytes fed since the reader last handed out a token: the token under way is held whole.
    qint64 sinceToken = 0;
    // The first round has no data, so readNext ends in PrematureEndOfDocumentError, which here
    // means "feed me more": addData lets the reader resume where it stopped. Another error, or a
    // finished document, leaves the loop.
    for (;;) {
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.hasError())
                break;
            sinceToken = 0;
            // The callback gets no error text to fill, so whoever passes it must record why it
            // stopped the read.
            if (!onToken(xml))
                return false;
        }
        if (xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
            break;
        const zip_int64_t read = zip_fread(file.get(), chunk.data(), zip_uint64_t(chunk.size()));
        if (read < 0) {
            error = QStringLiteral("%1: %2").arg(member, QString::fromUtf8(zip_file_strerror(file.get())));
            return false;
        }
        if (read == 0)
            break;  // the document ended early: still PrematureEndOfDocumentError
        if (!takePiece(read, error))
            return false;
        sinceToken += read;
        if (sinceToken > kTokenBytes) {
            m_tokenTooLong = true;
            error = QStringLiteral("%1: a token longer than %2 MB").arg(member).arg(kTokenBytes >> 20);
            return false;
        }
        // Only the bytes just read are passed on, as a copy: the rest of chunk may hold older
        // data, and the next read overwrites it.
        xml.addData(QByteArray(chunk.constData(), qsizetype(read)));
    }
    if (xml.hasError()) {
        error = QStringLiteral("%1: %2").arg(member, xml.errorString());
        return false;
    }
    return true;
}

// The callbacks must lead to the same result on either road, and reset must undo whatever onPlain
// has gathered, since the full reader delivers the member from its start.
bool ZipArchive::readXml(const QString& member, const std::function<bool(PlainXmlReader&)>& onPlain,
                         const std::function<bool(QXmlStreamReader&)>& onToken, const std::function<void()>& reset, QString& error)
{
    const zip_int64_t index = m_zip ? zip_name_locate(m_zip, member.toUtf8().constData(), ZIP_FL_NOCASE) : -1;
    if (index < 0)
        return streamXml(member, onToken, error);  // words the missing part
    const qint64 budgetBefore = m_budget;
    auto fullReader = [&] {
        // A stop also makes the quick reader's source fail, so it is told apart here, before
        // anything is reset or read again.
        if (m_stop.stop_requested()) {
            error = QStringLiteral("the read was stopped");
            return false;
        }
        // The member is inflated a second time, so what the quick road spent is given back: with
        // 1000000 before and 300000 spent, the full reader starts at 1000000 again, not 700000.
        m_budget = budgetBefore;
        error.clear();
        reset();
        return streamXml(member, onToken, error);
    };
    ZipMemberFile file(zip_fopen_index(m_zip, zip_uint64_t(index), 0));
    if (!file.get())
        return fullReader();
    // The member is inflated as the reader asks for it; one that cannot be read, goes over the
    // budget or is larger than the quick road takes is left to the full reader.
    qint64 inflated = 0;
    qint64 sinceToken = 0;
    // The source returns the bytes delivered, 0 at the member's end, or -1 to give up. It sets no
    // message, because the full reader meets a real failure again and words it.
    PlainXmlReader plain([&](char* into, qint64 room) -> qint64 {
        if (m_stop.stop_requested())
            return -1;
        const zip_int64_t read = zip_fread(file.get(), into, zip_uint64_t(room));
        if (read <= 0)
            return read < 0 ? -1 : 0;
        m_budget -= read;
        inflated += read;
        sinceToken += read;
        return m_budget < 0 || inflated > kPlainBytes || sinceToken > kTokenBytes ? -1 : qint64(read);
    });
    for (;;) {
        const PlainXmlReader::Token token = plain.readNext();
        sinceToken = 0;
        if (token == PlainXmlReader::Token::End)
            return true;
        // Unlike in streamXml, false from the callback does not end the read here; it sends the
        // member to the full reader.
        if (token == PlainXmlReader::Token::GaveUp || !onPlain(plain))
            return fullReader();
    }
}

}  // namespace platform
