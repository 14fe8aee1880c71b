#include "platform/XlsxNumberTexts.h"

#include <QFile>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <memory>
#include <zip.h>

namespace platform {
namespace {

constexpr char kOpen[] = "<v>";
constexpr char kClose[] = "</v>";
// The library's 16 digits with sign, point and exponent; anything longer is no number of its.
constexpr qsizetype kLongestNumberText = 32;

// The shortest text of the number the whole of text reads as, in the text's own form (with or
// without an exponent, as a reader of the sheet sees it), or nothing when text is not only a
// number or is already as short.
std::optional<QByteArray> Shorter(const char* begin, const char* end)
{
    double value = 0;
    const auto [read, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || read != end)
        return std::nullopt;
    const bool exponent = std::find_if(begin, end, [](char c) { return c == 'e' || c == 'E'; }) != end;
    char shortest[kLongestNumberText];
    const auto written = std::to_chars(shortest, shortest + sizeof shortest, value,
                                       exponent ? std::chars_format::scientific : std::chars_format::fixed);
    if (written.ec != std::errc() || written.ptr - shortest >= end - begin)
        return std::nullopt;
    QByteArray text(shortest, written.ptr - shortest);
    if (exponent)
        text.replace('e', 'E');
    return text;
}

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

}  // namespace

QByteArray ShortestNumberTexts(const QByteArray& sheetXml)
{
    QByteArray out;
    qsizetype copied = 0;
    qsizetype at = 0;
    while ((at = sheetXml.indexOf(kOpen, at)) >= 0) {
        const qsizetype start = at + qsizetype(sizeof kOpen) - 1;
        const qsizetype stop = sheetXml.indexOf(kClose, start);
        if (stop < 0)
            break;
        at = stop;
        if (stop - start > kLongestNumberText)
            continue;
        const std::optional<QByteArray> shorter = Shorter(sheetXml.constData() + start, sheetXml.constData() + stop);
        if (!shorter)
            continue;
        if (out.isEmpty())
            out.reserve(sheetXml.size());
        out.append(sheetXml.constData() + copied, start - copied).append(*shorter);
        copied = stop;
    }
    if (copied == 0)
        return sheetXml;
    return out.append(sheetXml.constData() + copied, sheetXml.size() - copied);
}

bool ShortenNumberTextsInPackage(const QString& path, QString& error)
{
    int openError = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open(QFile::encodeName(path).constData(), 0, &openError));
    if (!archive) {
        zip_error_t reason;
        zip_error_init_with_code(&reason, openError);
        error = QString::fromLocal8Bit(zip_error_strerror(&reason));
        zip_error_fini(&reason);
        return false;
    }
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        const QByteArray name(zip_get_name(archive.get(), zip_uint64_t(index), 0));
        if (!name.startsWith("xl/worksheets/sheet") || !name.endsWith(".xml"))
            continue;
        zip_stat_t stat;
        zip_file_t* member = zip_stat_index(archive.get(), zip_uint64_t(index), 0, &stat) == 0
                                 ? zip_fopen_index(archive.get(), zip_uint64_t(index), 0)
                                 : nullptr;
        if (!member) {
            error = QString::fromLocal8Bit(zip_strerror(archive.get()));
            return false;
        }
        QByteArray xml(qsizetype(stat.size), Qt::Uninitialized);
        const zip_int64_t read = zip_fread(member, xml.data(), stat.size);
        zip_fclose(member);
        if (read != zip_int64_t(stat.size)) {
            error = QStringLiteral("damaged worksheet %1").arg(QString::fromUtf8(name));
            return false;
        }
        QByteArray shortened = ShortestNumberTexts(xml);
        if (shortened.size() == xml.size())
            continue;
        // libzip reads the buffer when the archive is closed; it frees a copy of its own.
        void* copy = std::malloc(std::size_t(shortened.size()));
        if (!copy) {
            error = QStringLiteral("out of memory");
            return false;
        }
        std::memcpy(copy, shortened.constData(), std::size_t(shortened.size()));
        zip_source_t* source = zip_source_buffer(archive.get(), copy, zip_uint64_t(shortened.size()), 1);
        if (!source) {
            std::free(copy);
            error = QString::fromLocal8Bit(zip_strerror(archive.get()));
            return false;
        }
        if (zip_file_replace(archive.get(), zip_uint64_t(index), source, 0) != 0) {
            zip_source_free(source);
            error = QString::fromLocal8Bit(zip_strerror(archive.get()));
            return false;
        }
    }
    if (zip_close(archive.get()) != 0) {
        error = QString::fromLocal8Bit(zip_strerror(archive.get()));
        return false;
    }
    archive.release();  // closed: nothing left to discard
    return true;
}

}  // namespace platform
