#include "platform/XlsxNumberTexts.h"

#include <QFile>
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace platform {
namespace {

constexpr qsizetype kChunk = 64 * 1024;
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

// The value's text, or the shortest plain text of the double it reads as when that is shorter.
void AppendShortest(const char* first, const char* last, QByteArray& out)
{
    double value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    char shortest[40];
    if (ec == std::errc() && end == last && last - first > 15) {
        const auto [written, wrote] = std::to_chars(shortest, shortest + sizeof shortest, value);
        if (wrote == std::errc() && written - shortest < last - first
            && std::find(shortest, written, 'e') == written) {
            out.append(shortest, written - shortest);
            return;
        }
    }
    out.append(first, last - first);
}

}  // namespace

void XlsxNumberTexts::rewriteChunk(QByteArray& carry, const char* data, qsizetype size, QByteArray& out)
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
        AppendShortest(carry.constData() + valueStart, carry.constData() + close, out);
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
        // A new entry in place of the old one: libzip keeps a replaced entry's stored level, and
        // only a new entry takes the fast level (the library's own compression took its time once).
        if (zip_delete(archive.get(), zip_uint64_t(index)) < 0) {
            zip_source_free(source);
            error = ZipError(archive.get());
            return false;
        }
        const zip_int64_t added = zip_file_add(archive.get(), name.constData(), source, ZIP_FL_ENC_UTF_8);
        if (added < 0) {
            zip_source_free(source);
            error = ZipError(archive.get());
            return false;
        }
        zip_set_file_compression(archive.get(), zip_uint64_t(added), ZIP_CM_DEFLATE, 1);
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
