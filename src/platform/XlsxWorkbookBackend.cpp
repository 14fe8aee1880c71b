#include "platform/XlsxWorkbookBackend.h"

#include <QFile>
#include <QRegularExpression>
#include <xlsxwriter.h>

namespace platform {
namespace {
constexpr qint64 kCopyChunk = 256 * 1024;

// The library escapes control characters as "_xHHHH_" but writes a literal "_xHHHH_" as it
// stands, which every reader would decode: "_x005F" in front keeps it literal. U+FFFE and U+FFFF
// are not allowed in XML at all, so they travel escaped the same way.
QByteArray XmlSafeText(const QString& text)
{
    QString safe = text;
    if (safe.contains(QLatin1String("_x"), Qt::CaseInsensitive)) {
        static const QRegularExpression lookalike(QStringLiteral("_(?=x[0-9A-Fa-f]{4}_)"));
        safe.replace(lookalike, QStringLiteral("_x005F_"));
    }
    safe.replace(QChar(0xFFFE), QStringLiteral("_xFFFE_"));
    safe.replace(QChar(0xFFFF), QStringLiteral("_xFFFF_"));
    return safe.toUtf8();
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
    const lxw_error result = worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column),
                                                    XmlSafeText(text).constData(), wrapped ? wrapFormat() : nullptr);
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

bool XlsxWorkbookBackend::writeNumber(int row, int column, double value, quint16 builtInFormatId, QString& error)
{
    if (!writable(error))
        return false;
    const lxw_error result = worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), value, numberFormat(builtInFormatId));
    if (result != LXW_NO_ERROR) {
        error = LibraryError(result);
        return false;
    }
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
    QFile book(m_bookPath);
    if (!book.open(QIODevice::ReadOnly)) {
        error = book.errorString();
        return false;
    }
    QByteArray chunk;
    while (!(chunk = book.read(kCopyChunk)).isEmpty()) {
        if (out.write(chunk) != chunk.size()) {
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
