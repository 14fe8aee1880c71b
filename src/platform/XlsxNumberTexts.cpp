#include "platform/XlsxNumberTexts.h"

#include <QFile>
#include <zip.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace platform {
namespace {

constexpr qsizetype kChunk = 256 * 1024;
constexpr QByteArrayView kOpen("<v>");
constexpr QByteArrayView kClose("</v>");

struct ZipDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileClose {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

QString ZipError(zip_t* archive)
{
    return QString::fromUtf8(zip_strerror(archive));
}

bool IsSheetMember(const QByteArray& name)
{
    return name.startsWith("xl/worksheets/") && name.endsWith(".xml") && !name.contains("/_rels/");
}

}  // namespace

void XlsxNumberTexts::add(double value)
{
    if (!std::isfinite(value))
        return;
    char library[40];
    const int libraryLength = std::snprintf(library, sizeof library, "%.16G", value);  // the library's own form
    char shortest[40];
    const auto [end, ec] = std::to_chars(shortest, shortest + sizeof shortest, value);
    if (ec != std::errc() || libraryLength <= 0 || libraryLength >= int(sizeof library))
        return;
    const QByteArray meant(shortest, end - shortest);
    const QByteArray written(library, libraryLength);
    // An exponent form stays the library's: only plain decimals are shortened.
    if (meant == written || meant.contains('e'))
        return;
    const auto known = m_shortest.constFind(written);
    if (known == m_shortest.cend())
        m_shortest.insert(written, meant);
    else if (*known != meant)
        m_shortest[written].clear();  // two numbers share the text: it stays as written
}

void XlsxNumberTexts::rewriteChunk(QByteArray& carry, const char* data, qsizetype size, QByteArray& out) const
{
    carry.append(data, size);
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = carry.indexOf(kOpen, from);
        if (open < 0) {
            // The last bytes may begin an opening tag the next chunk ends.
            const qsizetype settled = std::max(from, carry.size() - (kOpen.size() - 1));
            out.append(carry.constData() + from, settled - from);
            carry.remove(0, settled);
            return;
        }
        const qsizetype valueStart = open + kOpen.size();
        const qsizetype close = carry.indexOf(kClose, valueStart);
        if (close < 0) {
            out.append(carry.constData() + from, open - from);
            carry.remove(0, open);
            return;
        }
        out.append(carry.constData() + from, valueStart - from);
        const QByteArray value = carry.mid(valueStart, close - valueStart);
        const auto meant = m_shortest.constFind(value);
        out.append(meant != m_shortest.cend() && !meant->isEmpty() ? *meant : value);
        from = close;
    }
}

bool XlsxNumberTexts::rewrite(const QString& packagePath, const QString& workFolder, QString& error) const
{
    int code = 0;
    std::unique_ptr<zip_t, ZipDiscard> archive(zip_open(QFile::encodeName(packagePath).constData(), 0, &code));
    if (!archive) {
        zip_error_t zipError;
        zip_error_init_with_code(&zipError, code);
        error = QStringLiteral("the written workbook cannot be read: %1").arg(QString::fromUtf8(zip_error_strerror(&zipError)));
        zip_error_fini(&zipError);
        return false;
    }
    // The rewritten sheets are read by libzip only when the archive is closed.
    std::vector<std::unique_ptr<QFile>> rewritten;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t index = 0; index < count; ++index) {
        const QByteArray name = zip_get_name(archive.get(), zip_uint64_t(index), 0);
        if (!IsSheetMember(name))
            continue;
        auto target = std::make_unique<QFile>(QStringLiteral("%1/sheet-values-%2.xml").arg(workFolder).arg(index));
        if (!target->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            error = target->errorString();
            return false;
        }
        std::unique_ptr<zip_file_t, ZipFileClose> member(zip_fopen_index(archive.get(), zip_uint64_t(index), 0));
        if (!member) {
            error = ZipError(archive.get());
            return false;
        }
        QByteArray chunk(kChunk, Qt::Uninitialized);
        QByteArray carry;
        QByteArray out;
        for (;;) {
            const zip_int64_t read = zip_fread(member.get(), chunk.data(), zip_uint64_t(chunk.size()));
            if (read < 0) {
                error = QString::fromUtf8(zip_file_strerror(member.get()));
                return false;
            }
            out.clear();
            if (read == 0)
                out.swap(carry);
            else
                rewriteChunk(carry, chunk.constData(), qsizetype(read), out);
            if (target->write(out) != out.size()) {
                error = target->errorString();
                return false;
            }
            if (read == 0)
                break;
        }
        if (!target->flush()) {
            error = target->errorString();
            return false;
        }
        zip_source_t* source = zip_source_file(archive.get(), QFile::encodeName(target->fileName()).constData(), 0, -1);
        if (!source) {
            error = ZipError(archive.get());
            return false;
        }
        if (zip_file_replace(archive.get(), zip_uint64_t(index), source, 0) < 0) {
            zip_source_free(source);
            error = ZipError(archive.get());
            return false;
        }
        rewritten.push_back(std::move(target));
    }
    if (zip_close(archive.get()) < 0) {
        error = QStringLiteral("the workbook's values cannot be written: %1").arg(ZipError(archive.get()));
        return false;
    }
    archive.release();  // zip_close freed it
    for (const std::unique_ptr<QFile>& file : rewritten)
        file->remove();
    return true;
}

}  // namespace platform
