/*
 * Replaces members of a zip package by way of libzip, which does the work late: replace() only
 * registers a Source for an index, and commit() makes libzip pull the bytes through
 * Source::Callback while it writes. open() comes first, and without a package the other calls fail
 * or give nothing. Members are addressed by their position in names(). Each Source shares
 * m_streamError with the rewriter, so a stream's own reason reaches the caller of commit() instead
 * of libzip's general one.
 */
#include "platform/ZipPackageRewriter.h"

#include <QFile>
#include <zip.h>

#include <algorithm>

namespace platform {
namespace {

constexpr qint64 kChunkBytes = 64 * 1024;

// zip_open() leaves no archive to ask on failure, only a code. The text is copied into a QString
// before zip_error_fini() may free it.
QString ZipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// Closes the member on every way out of read(), also when nothing was opened.
class MemberFile {
public:
    explicit MemberFile(zip_file_t* file) : m_file(file) {}
    ~MemberFile()
    {
        if (m_file)
            zip_fclose(m_file);
    }
    MemberFile(const MemberFile&) = delete;
    MemberFile& operator=(const MemberFile&) = delete;
    zip_file_t* get() const { return m_file; }

private:
    zip_file_t* m_file;
};

}  // namespace

// What libzip reads a replaced member through; libzip owns it and frees it with ZIP_SOURCE_FREE.
struct ZipPackageRewriter::Source {
    Stream stream;
    quint64 size = 0;
    // Bytes given to libzip since the last open, held against size to catch a stream that is too
    // long or too short.
    quint64 handedOver = 0;
    time_t modified = 0;
    bool dated = false;
    // Shared with the rewriter, since libzip may free this source before commit() looks for the
    // reason.
    std::shared_ptr<QString> failure;
    zip_error_t error;

    Source() { zip_error_init(&error); }
    ~Source() { zip_error_fini(&error); }
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    zip_int64_t fail(const QString& reason, int code)
    {
        // Only the first reason is kept: later failures, also those of other members, tend to
        // follow from it.
        if (failure->isEmpty())
            *failure = reason;
        zip_error_set(&error, code, 0);
        return -1;
    }

    static zip_int64_t Callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        auto* source = static_cast<Source*>(state);
        switch (command) {
        case ZIP_SOURCE_OPEN: {
            QString reason;
            // libzip may open a source more than once, so the count starts again together with the
            // stream.
            source->handedOver = 0;
            return source->stream.start(reason) ? 0 : source->fail(reason, ZIP_ER_OPEN);
        }
        case ZIP_SOURCE_READ: {
            QString reason;
            // One call is capped at 1 MB (16 chunks of 64 KB); libzip asks again for the rest.
            const qint64 wanted = qint64(std::min<zip_uint64_t>(length, zip_uint64_t(kChunkBytes) * 16));
            const qint64 got = source->stream.read(static_cast<char*>(data), wanted, reason);
            if (got < 0)
                return source->fail(reason, ZIP_ER_READ);
            source->handedOver += quint64(got);
            // With a size of 100, a total of 101 fails at once, and an end of the stream at 99
            // fails when it gives 0 bytes.
            if (source->handedOver > source->size || (got == 0 && source->handedOver != source->size))
                return source->fail(QStringLiteral("a member is not the size it was to be"), ZIP_ER_INCONS);
            return got;
        }
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* stat = static_cast<zip_stat_t*>(data);
            zip_stat_init(stat);
            stat->size = source->size;
            stat->valid = ZIP_STAT_SIZE;
            if (source->dated) {
                stat->mtime = source->modified;
                stat->valid |= ZIP_STAT_MTIME;
            }
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&source->error, data, length);
        case ZIP_SOURCE_FREE:
            delete source;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            // Seeking is not among the commands, so a stream needs only to run from start to end.
            // The -1 ends the list.
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&source->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }
};

ZipPackageRewriter::ZipPackageRewriter() = default;

ZipPackageRewriter::~ZipPackageRewriter()
{
    // Discarding drops replacements that were not committed and leaves the file as it was.
    if (m_zip)
        zip_discard(m_zip);
}

bool ZipPackageRewriter::open(const QString& path, QString& error)
{
    int code = 0;
    // ZIP_CHECKCONS asks libzip for stricter consistency checks, and without ZIP_CREATE a missing
    // file is an error.
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_CHECKCONS, &code);
    if (!m_zip) {
        error = ZipErrorText(code);
        return false;
    }
    m_path = path;
    return true;
}

std::vector<QByteArray> ZipPackageRewriter::names() const
{
    std::vector<QByteArray> names;
    const zip_int64_t count = m_zip ? zip_get_num_entries(m_zip, 0) : 0;
    for (zip_int64_t index = 0; index < count; ++index) {
        const char* name = zip_get_name(m_zip, zip_uint64_t(index), ZIP_FL_ENC_RAW);
        // A missing name becomes an empty one, so that a position in this list stays the index
        // read() and replace() take.
        names.emplace_back(name ? name : "");
    }
    return names;
}

bool ZipPackageRewriter::read(qsizetype index, qint64 limit, QByteArray& out, QString& error)
{
    const QString name = m_zip ? QString::fromUtf8(zip_get_name(m_zip, zip_uint64_t(index), 0)) : QString();
    MemberFile file(m_zip ? zip_fopen_index(m_zip, zip_uint64_t(index), 0) : nullptr);
    if (!file.get()) {
        error = m_zip ? QStringLiteral("%1: %2").arg(name, QString::fromUtf8(zip_strerror(m_zip))) : QStringLiteral("no package");
        return false;
    }
    out.clear();
    // libzip compares the CRC once the last byte was read.
    for (;;) {
        const qsizetype had = out.size();
        // Tested before each further chunk, so out may pass limit by less than one chunk before it
        // is refused. A member of exactly limit bytes passes and ends at the next read of 0 bytes.
        if (had > limit) {
            error = QStringLiteral("%1 is larger than expected").arg(name);
            return false;
        }
        out.resize(had + kChunkBytes);
        const zip_int64_t got = zip_fread(file.get(), out.data() + had, zip_uint64_t(kChunkBytes));
        out.resize(had + std::max<qsizetype>(qsizetype(got), 0));
        if (got < 0) {
            error = QStringLiteral("%1: %2").arg(name, QString::fromUtf8(zip_file_strerror(file.get())));
            return false;
        }
        if (got == 0)
            return true;
    }
}

bool ZipPackageRewriter::replace(qsizetype index, quint64 size, int level, Stream stream, QString& error)
{
    if (!m_zip) {
        error = QStringLiteral("no package");
        return false;
    }
    auto source = std::make_unique<Source>();
    source->stream = std::move(stream);
    source->size = size;
    source->failure = m_streamError;
    zip_stat_t before;
    zip_stat_init(&before);
    // The old time is looked up before the replacement, as afterwards the entry describes the new
    // source.
    if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &before) == 0 && (before.valid & ZIP_STAT_MTIME)) {
        source->modified = before.mtime;
        source->dated = true;
    }
    zip_source_t* zipSource = zip_source_function(m_zip, &Source::Callback, source.get());
    if (!zipSource) {
        error = QString::fromUtf8(zip_strerror(m_zip));
        return false;
    }
    // Until here the unique_ptr frees the Source on failure; from here ZIP_SOURCE_FREE does.
    source.release();  // libzip frees it with the source
    if (zip_file_replace(m_zip, zip_uint64_t(index), zipSource, 0) != 0) {
        error = QString::fromUtf8(zip_strerror(m_zip));
        // A failed replacement leaves zipSource with the caller. Once it succeeded the archive
        // owns it, so the branch below must not free it.
        zip_source_free(zipSource);
        return false;
    }
    if (zip_set_file_compression(m_zip, zip_uint64_t(index), ZIP_CM_DEFLATE, zip_uint32_t(level)) != 0) {
        error = QString::fromUtf8(zip_strerror(m_zip));
        return false;
    }
    return true;
}

bool ZipPackageRewriter::commit(QString& error)
{
    if (!m_zip) {
        error = QStringLiteral("no package");
        return false;
    }
    if (zip_close(m_zip) == 0) {
        m_zip = nullptr;
        return true;
    }
    error = m_streamError->isEmpty() ? QString::fromUtf8(zip_strerror(m_zip)) : *m_streamError;
    // A failed zip_close() keeps the archive open, so it has to be discarded; a successful one has
    // freed it already.
    zip_discard(m_zip);
    m_zip = nullptr;
    return false;
}

}  // namespace platform
