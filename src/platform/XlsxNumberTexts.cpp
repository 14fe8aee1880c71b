#include "platform/XlsxNumberTexts.h"

#include "platform/ZipPackageReader.h"
#include "platform/ZipPackageWriter.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace platform {
namespace {

constexpr qsizetype kChunk = 64 * 1024;
// Searched for with std::string_view, which looks for a tag's first byte with memchr.
constexpr std::string_view kOpen("<v>");
constexpr std::string_view kClose("</v>");

// The level the sheets are deflated at again: the library's own compression took its time once.
constexpr int kLevel = 1;

// A raw inflate stream, ended with its owner.
struct Inflater {
    z_stream stream{};
    bool started = inflateInit2(&stream, -MAX_WBITS) == Z_OK;
    Inflater() = default;
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    ~Inflater()
    {
        if (started)
            inflateEnd(&stream);
    }
};

bool IsSheetMember(const QByteArray& name)
{
    return name.startsWith("xl/worksheets/") && name.endsWith(".xml") && !name.contains("/_rels/");
}

// The value's text, or the shortest plain text of the double it reads as when that is shorter.
void AppendShortest(const char* first, const char* last, QByteArray& out)
{
    // Only a text of the library's 16 digits can come out shorter: the others are not read.
    if (last - first > 15) {
        double value = 0;
        const auto [end, ec] = std::from_chars(first, last, value);
        char shortest[40];
        if (ec == std::errc() && end == last) {
            const auto [written, wrote] = std::to_chars(shortest, shortest + sizeof shortest, value);
            if (wrote == std::errc() && written - shortest < last - first && std::find(shortest, written, 'e') == written) {
                out.append(shortest, written - shortest);
                return;
            }
        }
    }
    out.append(first, last - first);
}

// Appends to out the part of text that is settled, every value in it shortened, and returns
// its length; what follows may still be an opening tag or a value the next piece ends.
qsizetype Settle(std::string_view text, QByteArray& out)
{
    std::size_t from = 0;
    for (;;) {
        const std::size_t open = text.find(kOpen, from);
        if (open == std::string_view::npos) {
            // The last bytes may begin an opening tag.
            const std::size_t settled = text.size() < kOpen.size() ? from : std::max(from, text.size() - (kOpen.size() - 1));
            out.append(text.data() + from, settled - from);
            return settled;
        }
        const std::size_t valueStart = open + kOpen.size();
        const std::size_t close = text.find(kClose, valueStart);
        if (close == std::string_view::npos) {
            out.append(text.data() + from, open - from);
            return open;
        }
        out.append(text.data() + from, valueStart - from);
        AppendShortest(text.data() + valueStart, text.data() + close, out);
        from = close;
    }
}

}  // namespace

void XlsxNumberTexts::rewriteChunk(QByteArray& carry, const char* data, qsizetype size, QByteArray& out)
{
    // What the last piece left unsettled takes bytes of this one, a few at first and as many
    // as it holds after, until it settles: the rest of the piece is read where it lies.
    while (!carry.isEmpty() && size > 0) {
        const qsizetype take = std::min(size, std::max<qsizetype>(carry.size(), 32));
        carry.append(data, take);
        data += take;
        size -= take;
        carry.remove(0, Settle(std::string_view(carry.constData(), std::size_t(carry.size())), out));
    }
    if (size > 0) {
        const qsizetype settled = Settle(std::string_view(data, std::size_t(size)), out);
        carry.append(data + settled, size - settled);
    }
}

bool XlsxNumberTexts::writePackage(const QString& packagePath, QIODevice& out, QString& error) const
{
    ZipPackageReader package;
    if (!package.open(packagePath, error)) {
        error = QStringLiteral("the written workbook cannot be read: %1").arg(error);
        return false;
    }
    ZipPackageWriter writer(out, kLevel);
    for (const ZipMember& member : package.members()) {
        const bool written = IsSheetMember(member.name) ? writeSheet(member, package, writer, error)
                                                        : writer.copyMember(member, package, error);
        if (!written)
            return false;
    }
    return writer.finish(error);
}

bool XlsxNumberTexts::writeSheet(const ZipMember& member, const ZipPackageReader& package, ZipPackageWriter& writer, QString& error)
{
    if (member.method != Z_DEFLATED) {
        error = QStringLiteral("the written workbook cannot be read: %1 is stored in an unknown way").arg(QString::fromUtf8(member.name));
        return false;
    }
    Inflater inflater;
    if (!inflater.started) {
        error = QStringLiteral("no memory to read the written workbook");
        return false;
    }
    // Only values are shortened: the sheet never grows.
    if (!writer.beginDeflated(member, member.size, error))
        return false;
    z_stream& stream = inflater.stream;
    QByteArray stored(kChunk, Qt::Uninitialized);
    QByteArray inflated(kChunk, Qt::Uninitialized);
    QByteArray carry;
    QByteArray out;
    out.reserve(kChunk + 1024);
    quint64 read = 0;
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        if (stream.avail_in == 0) {
            const qint64 piece = qint64(std::min<quint64>(member.storedSize - read, quint64(stored.size())));
            if (piece == 0 || !package.read(member.dataOffset + read, stored.data(), piece, error)) {
                error = QStringLiteral("the written workbook cannot be read: %1").arg(piece == 0 ? QStringLiteral("%1 ends early").arg(QString::fromUtf8(member.name)) : error);
                return false;
            }
            read += quint64(piece);
            stream.next_in = reinterpret_cast<Bytef*>(stored.data());
            stream.avail_in = uInt(piece);
        }
        stream.next_out = reinterpret_cast<Bytef*>(inflated.data());
        stream.avail_out = uInt(inflated.size());
        result = inflate(&stream, Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END) {
            error = QStringLiteral("the written workbook cannot be read: %1 is damaged").arg(QString::fromUtf8(member.name));
            return false;
        }
        out.resize(0);  // its buffer kept
        rewriteChunk(carry, inflated.constData(), inflated.size() - qsizetype(stream.avail_out), out);
        if (!writer.add(out.constData(), out.size(), error))
            return false;
    }
    if (stream.avail_in != 0 || read != member.storedSize || stream.total_out != member.size) {
        error = QStringLiteral("the written workbook cannot be read: %1 is not the size it states").arg(QString::fromUtf8(member.name));
        return false;
    }
    return writer.add(carry.constData(), carry.size(), error) && writer.endDeflated(error);
}

}  // namespace platform
