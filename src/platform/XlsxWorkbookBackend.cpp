#include "platform/XlsxWorkbookBackend.h"
#include "platform/XlsxTextEscape.h"

#include <QDir>
#include <QFile>
#include <xlsxwriter.h>

#include <charconv>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {
// The copy's one buffer: few calls per megabyte, little memory held while the package passes.
constexpr qint64 kCopyChunk = 64 * 1024;

bool NeedsEscape(QStringView text, qsizetype at)
{
    const char16_t c = text.utf16()[at];
    return c == 0xFFFE || c == 0xFFFF || (c == u'_' && StartsXlsxEscape(text, at));
}

// UTF-8 of a text that needs no escape and has no lone surrogate, appended to out; false (out
// then incomplete) on a character to escape or a lone surrogate, which QString::toUtf8 has its
// own way of writing.
bool AppendPlainUtf8(std::string& out, QStringView text)
{
    const std::size_t start = out.size();
    out.resize(start + std::size_t(text.size()) * 3);  // at most 3 bytes per UTF-16 unit
    char* to = out.data() + start;
    const char16_t* c = text.utf16();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char32_t u = c[i];
        if (u < 0x80) {
            if (u == u'_' && StartsXlsxEscape(text, i))
                return false;
            *to++ = char(u);
        } else if (u < 0x800) {
            *to++ = char(0xC0 | (u >> 6));
            *to++ = char(0x80 | (u & 0x3F));
        } else if (u < 0xD800 || (u > 0xDFFF && u < 0xFFFE)) {
            *to++ = char(0xE0 | (u >> 12));
            *to++ = char(0x80 | ((u >> 6) & 0x3F));
            *to++ = char(0x80 | (u & 0x3F));
        } else if (u < 0xDC00 && i + 1 < size && c[i + 1] >= 0xDC00 && c[i + 1] <= 0xDFFF) {
            const char32_t full = 0x10000 + ((u - 0xD800) << 10) + (c[++i] - 0xDC00);
            *to++ = char(0xF0 | (full >> 18));
            *to++ = char(0x80 | ((full >> 12) & 0x3F));
            *to++ = char(0x80 | ((full >> 6) & 0x3F));
            *to++ = char(0x80 | (full & 0x3F));
        } else {
            return false;
        }
    }
    out.resize(std::size_t(to - out.data()));
    return true;
}

// The library escapes control characters as "_xHHHH_" but writes a literal "_xHHHH_" as it
// stands, which every reader would decode: "_x005F" in front keeps it literal. U+FFFE and U+FFFF
// are not allowed in XML at all, so they travel escaped the same way. The UTF-8 goes to out,
// whose buffer serves cell after cell: most texts need no escape and go across as they are.
void XmlSafeText(const QString& text, std::string& out)
{
    out.clear();
    if (AppendPlainUtf8(out, text))
        return;
    const qsizetype size = text.size();
    qsizetype first = 0;
    while (first < size && !NeedsEscape(text, first))
        ++first;
    QString safe;
    safe.reserve(size + 16);
    safe.append(QStringView(text).left(first));
    for (qsizetype i = first; i < size; ++i) {
        const QChar c = text.at(i);
        if (c.unicode() == 0xFFFE)
            safe.append(QLatin1String("_xFFFE_"));
        else if (c.unicode() == 0xFFFF)
            safe.append(QLatin1String("_xFFFF_"));
        else if (c == u'_' && StartsXlsxEscape(text, i))
            safe.append(QLatin1String("_x005F_"));
        else
            safe.append(c);
    }
    const QByteArray utf8 = safe.toUtf8();
    out.assign(utf8.constData(), std::size_t(utf8.size()));
}

QString LibraryError(lxw_error code)
{
    return QString::fromUtf8(lxw_strerror(code));
}
}  // namespace

XlsxWorkbookBackend::XlsxWorkbookBackend(bool constantMemory)
{
    if (!m_folder.isValid())
        return;
    m_folderPath = QFile::encodeName(m_folder.path());
    m_bookPath = m_folder.filePath(QStringLiteral("book.xlsx"));
    lxw_workbook_options options{};
    options.tmpdir = m_folderPath.data();
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    m_workbook = workbook_new_opt(QFile::encodeName(m_bookPath).constData(), &options);
}

XlsxWorkbookBackend::~XlsxWorkbookBackend()
{
    if (m_workbook && !m_closed)
        lxw_workbook_free(m_workbook);
}

bool XlsxWorkbookBackend::addSheet(const QString& name, QString& error)
{
    if (!m_workbook || m_closed) {
        error = m_workbook ? QStringLiteral("workbook already written") : QStringLiteral("temporary folder not available");
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(m_workbook, name.toUtf8().constData());
    if (!sheet) {
        error = QStringLiteral("sheet refused: %1").arg(name);
        return false;
    }
    m_sheet = sheet;
    return true;
}

bool XlsxWorkbookBackend::writable(QString& error) const
{
    if (m_closed) {
        error = QStringLiteral("workbook already written");
        return false;
    }
    return true;
}

bool XlsxWorkbookBackend::writeText(int row, int column, const QString& text, bool wrapped, QString& error)
{
    if (!writable(error))
        return false;
    XmlSafeText(text, m_utf8);
    const lxw_error result = worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), m_utf8.c_str(),
                                                    wrapped ? wrapFormat() : nullptr);
    if (result != LXW_NO_ERROR) {
        error = LibraryError(result);
        return false;
    }
    return true;
}

bool XlsxWorkbookBackend::mergeCells(int firstRow, int lastRow, int firstColumn, int lastColumn, QString& error)
{
    if (!writable(error))
        return false;
    // An empty text without a format writes no cell, so the range only joins what is there.
    const lxw_error result = worksheet_merge_range(m_sheet, lxw_row_t(firstRow), lxw_col_t(firstColumn),
                                                   lxw_row_t(lastRow), lxw_col_t(lastColumn), "", nullptr);
    if (result != LXW_NO_ERROR) {
        error = LibraryError(result);
        return false;
    }
    return true;
}

bool XlsxWorkbookBackend::setRowHeight(int row, double height, QString& error)
{
    if (!writable(error))
        return false;
    const lxw_error result = worksheet_set_row(m_sheet, lxw_row_t(row), height, nullptr);
    if (result != LXW_NO_ERROR) {
        error = LibraryError(result);
        return false;
    }
    return true;
}

lxw_format* XlsxWorkbookBackend::wrapFormat()
{
    if (!m_wrapFormat) {
        m_wrapFormat = workbook_add_format(m_workbook);
        format_set_text_wrap(m_wrapFormat);
    }
    return m_wrapFormat;
}

lxw_format* XlsxWorkbookBackend::numberFormat(quint16 builtInFormatId)
{
    if (builtInFormatId == 0)
        return nullptr;
    lxw_format*& format = m_numberFormats[builtInFormatId];
    if (!format) {
        format = workbook_add_format(m_workbook);
        format_set_num_format_index(format, quint8(builtInFormatId));
    }
    return format;
}

bool XlsxWorkbookBackend::holdsNumber(double value) const
{
    // Only next to the ends of the double's range can the library's 16 digits leave it.
    const double magnitude = std::fabs(value);
    if (magnitude == 0 || (magnitude >= 1e-300 && magnitude <= 1e300))
        return true;
    // The library's own form, "%.16G" in the C locale, without asking the locale.
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 16);
    double back = 0;
    const auto [end, ec] = std::from_chars(text, written.ptr, back);
    return written.ec == std::errc() && ec == std::errc() && end == written.ptr && std::isfinite(back);
}

bool XlsxWorkbookBackend::writeNumber(int row, int column, double value, quint16 builtInFormatId, QString& error)
{
    if (!writable(error))
        return false;
    const lxw_error result = worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), value, numberFormat(builtInFormatId));
    if (result != LXW_NO_ERROR) {
        error = LibraryError(result);
        return false;
    }
    m_numberTexts.add(value);
    return true;
}

bool XlsxWorkbookBackend::closeWorkbook(QString& error)
{
    if (!m_closed) {
        m_closed = true;
        // workbook_close frees the workbook whatever it returns.
        const lxw_error result = workbook_close(m_workbook);
        if (result != LXW_NO_ERROR)
            m_closeError = LibraryError(result);
    }
    if (!m_closeError.isEmpty()) {
        error = m_closeError;
        return false;
    }
    return true;
}

bool XlsxWorkbookBackend::finish(QIODevice& out, QString& error)
{
    if (!m_workbook) {
        error = QStringLiteral("temporary folder not available");
        return false;
    }
    if (!closeWorkbook(error))
        return false;
    if (!m_numberTexts.empty())
        return m_numberTexts.writePackage(m_bookPath, out, error);
    // The folder is this writer's own (0700, made fresh), and the name is opened without
    // following a link, so the bytes copied are the ones the library wrote.
    QFile book;
    const int fd = ::open(QFile::encodeName(m_bookPath).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || !book.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        error = QStringLiteral("the written workbook cannot be read: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // One buffer for the whole copy, read into unbuffered: the package passes through once.
    QByteArray chunk(kCopyChunk, Qt::Uninitialized);
    qint64 read = 0;
    while ((read = book.read(chunk.data(), kCopyChunk)) > 0) {
        if (out.write(chunk.constData(), read) != read) {
            error = out.errorString();
            return false;
        }
    }
    if (book.error() != QFileDevice::NoError) {
        error = book.errorString();
        return false;
    }
    return true;
}

}  // namespace platform
