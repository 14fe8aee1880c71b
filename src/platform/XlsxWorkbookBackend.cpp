#include "platform/XlsxWorkbookBackend.h"

#include "platform/SpreadsheetFormula.h"
#include "platform/XlsxNumberTexts.h"
#include "platform/XlsxTextEscape.h"
#include "platform/ZipPackageReader.h"
#include "platform/ZipPackageWriter.h"

#include <QFile>
#include <xlsxwriter.h>

#include <charconv>
#include <cmath>
#include <string_view>

namespace platform {
namespace {
// The level the sheets are deflated at: the fastest, as the rows are written in one pass.
constexpr int kSheetLevel = 1;
// The library's sheets hold no cells: their XML is a few kilobytes, merged ranges included.
constexpr qint64 kLargestEmptySheet = 64 * 1024 * 1024;
// The library's longest text, counted in characters of its UTF-8.
constexpr std::size_t kLibraryLongestText = 32767;

// The characters of a UTF-8 text, as the library counts them.
std::size_t Utf8Length(std::string_view text)
{
    std::size_t count = 0;
    for (const char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// The library's sheet members are "xl/worksheets/sheet1.xml" on, in the order of its sheets:
// the index of the sheet, or -1 for another member.
int SheetIndex(const QByteArray& name)
{
    static constexpr std::string_view kPrefix = "xl/worksheets/sheet";
    static constexpr std::string_view kSuffix = ".xml";
    const std::string_view text(name.constData(), std::size_t(name.size()));
    if (text.size() <= kPrefix.size() + kSuffix.size() || !text.starts_with(kPrefix) || !text.ends_with(kSuffix))
        return -1;
    const std::string_view digits = text.substr(kPrefix.size(), text.size() - kPrefix.size() - kSuffix.size());
    int number = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (ec != std::errc() || end != digits.data() + digits.size() || number < 1 || digits.front() == '0')
        return -1;
    return number - 1;
}

// Whether the character goes into the file as an escape of its own ("_x000D_", "_xFFFE_"): XML
// holds no control character but tab and line feed, nor U+FFFE and U+FFFF.
bool WrittenAsEscape(char16_t c)
{
    return (c < 0x20 && c != u'\t' && c != u'\n') || c == 0xFFFE || c == 0xFFFF;
}

// Whether the '_' at text[at] would be read as the start of an escape once written: "_xHHHH_" as
// it stands, or "_xHHHH" before a character written as an escape, whose own '_' would close it.
bool ReadAsEscapeOnceWritten(QStringView text, qsizetype at)
{
    if (StartsXlsxEscape(text, at))
        return true;
    if (at + 7 > text.size() || !WrittenAsEscape(text.utf16()[at + 6]))
        return false;
    const char16_t* c = text.utf16() + at;
    return c[0] == u'_' && c[1] == u'x' && IsXlsxEscapeHexDigit(c[2]) && IsXlsxEscapeHexDigit(c[3]) && IsXlsxEscapeHexDigit(c[4])
        && IsXlsxEscapeHexDigit(c[5]);
}

bool NeedsEscape(QStringView text, qsizetype at)
{
    const char16_t c = text.utf16()[at];
    return c == 0xFFFE || c == 0xFFFF || (c == u'_' && ReadAsEscapeOnceWritten(text, at));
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
            if (u == u'_' && ReadAsEscapeOnceWritten(text, i))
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
// stands, which every reader would decode, and so is "_xHHHH" before an escaped character:
// "_x005F" in front keeps it literal. U+FFFE and U+FFFF are not allowed in XML at all, so they
// travel escaped the same way. The UTF-8 goes to out, whose buffer serves cell after cell: most
// texts need no escape and go across as they are.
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
        else if (c == u'_' && ReadAsEscapeOnceWritten(text, i))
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

// Hands the sheet's rows to the member under way.
bool AddRows(XlsxSheetData& rows, ZipPackageWriter& writer, QString& error)
{
    if (!rows.startBody(error))
        return false;
    QByteArray piece(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 got = rows.readBody(piece.data(), piece.size(), error);
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (!writer.add(piece.constData(), got, error))
            return false;
    }
}

// Writes the library's sheet with its rows put in: the range its dimension states replaced by
// the rows' range, and its empty sheetData ("<sheetData/>", or "<sheetData></sheetData>" once
// a merged range gave it a range) by the rows.
bool WriteSheet(const ZipMember& member, const ZipPackageReader& package, XlsxSheetData& rows, ZipPackageWriter& writer, QString& error)
{
    QByteArray xml;
    if (!package.readWhole(member, kLargestEmptySheet, xml, error)) {
        error = QStringLiteral("the written workbook cannot be read: %1").arg(error);
        return false;
    }
    static constexpr std::string_view kDimension = "<dimension ref=\"";
    static constexpr std::string_view kEmptyData = "<sheetData/>";
    static constexpr std::string_view kEmptyRangedData = "<sheetData></sheetData>";
    const std::string_view text(xml.constData(), std::size_t(xml.size()));
    const std::size_t dimension = text.find(kDimension);
    const std::size_t rangeStart = dimension == std::string_view::npos ? dimension : dimension + kDimension.size();
    const std::size_t rangeEnd = text.find('"', rangeStart);
    std::size_t data = text.find(kEmptyData);
    std::size_t dataEnd = data == std::string_view::npos ? data : data + kEmptyData.size();
    if (data == std::string_view::npos) {
        data = text.find(kEmptyRangedData);
        dataEnd = data == std::string_view::npos ? data : data + kEmptyRangedData.size();
    }
    if (rangeEnd == std::string_view::npos || data == std::string_view::npos || data < rangeEnd) {
        error = QStringLiteral("the written workbook cannot be read: %1 is not a sheet without cells").arg(QString::fromUtf8(member.name));
        return false;
    }
    const std::string range = rows.dimension();
    const std::string_view pieces[] = {text.substr(0, rangeStart), range, text.substr(rangeEnd, data - rangeEnd)};
    const std::string_view tail = text.substr(dataEnd);
    const quint64 size = pieces[0].size() + pieces[1].size() + pieces[2].size() + tail.size()
        + (rows.hasRange() ? kEmptyRangedData.size() + rows.bodySize() : kEmptyData.size());
    const auto add = [&writer](std::string_view piece, QString& error) { return writer.add(piece.data(), qsizetype(piece.size()), error); };
    if (!writer.beginDeflated(member, size, error))
        return false;
    for (const std::string_view piece : pieces)
        if (!add(piece, error))
            return false;
    if (!rows.hasRange()) {
        if (!add(kEmptyData, error))
            return false;
    } else if (!add("<sheetData>", error)
               || !AddRows(rows, writer, error) || !add("</sheetData>", error)) {
        return false;
    }
    return add(tail, error) && writer.endDeflated(error);
}
// Writes the library's workbook part without its request to compute every formula on opening
// (it asks so for every workbook): once every formula carries its result, the results are what a
// reader reads, a stored 0 among them.
bool WriteWorkbookComputed(const ZipMember& member, const ZipPackageReader& package, ZipPackageWriter& writer, QString& error)
{
    QByteArray xml;
    if (!package.readWhole(member, kLargestEmptySheet, xml, error)) {
        error = QStringLiteral("the written workbook cannot be read: %1").arg(error);
        return false;
    }
    xml.replace(" fullCalcOnLoad=\"1\"", "");
    return writer.beginDeflated(member, quint64(xml.size()), error) && writer.add(xml.constData(), xml.size(), error)
           && writer.endDeflated(error);
}

}  // namespace

XlsxWorkbookBackend::XlsxWorkbookBackend(bool constantMemory) : m_rowsInOrder(constantMemory)
{
    if (!m_folder.isValid())
        return;
    m_folderPath = QFile::encodeName(m_folder.path());
    m_bookPath = m_folder.filePath(QStringLiteral("book.xlsx"));
    lxw_workbook_options options{};
    options.tmpdir = m_folderPath.data();
    // The library's sheets hold no cells, whatever order the cells come in.
    options.constant_memory = LXW_TRUE;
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
    m_sheets.push_back(std::make_unique<XlsxSheetData>(m_folder.filePath(QStringLiteral("rows%1.xml").arg(m_sheets.size() + 1)), m_rowsInOrder));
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
    if (Utf8Length(m_utf8) > kLibraryLongestText) {
        error = LibraryError(LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED);
        return false;
    }
    return m_sheets.back()->addText(row, column, m_utf8, wrapped ? wrapFormat() : nullptr, error);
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
    m_sheets.back()->addMerge(lastRow, lastColumn);
    return true;
}

bool XlsxWorkbookBackend::setRowHeight(int row, double height, QString& error)
{
    return writable(error) && m_sheets.back()->setRowHeight(row, height, error);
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
    char text[32];
    const auto written = LibraryNumberText(value, text, text + sizeof text);
    double back = 0;
    const auto [end, ec] = std::from_chars(text, written.ptr, back);
    return written.ec == std::errc() && ec == std::errc() && end == written.ptr && std::isfinite(back);
}

bool XlsxWorkbookBackend::writeNumber(int row, int column, double value, quint16 builtInFormatId, QString& error)
{
    return writable(error) && m_sheets.back()->addNumber(row, column, value, numberFormat(builtInFormatId), error);
}

bool XlsxWorkbookBackend::writeNumberInFormat(int row, int column, double value, const QString& formatCode, QString& error)
{
    return writable(error) && m_sheets.back()->addNumber(row, column, value, codeFormat(formatCode), error);
}

lxw_format* XlsxWorkbookBackend::codeFormat(const QString& formatCode)
{
    lxw_format*& format = m_codeFormats[formatCode];
    if (!format && !formatCode.isEmpty()) {
        format = workbook_add_format(m_workbook);
        format_set_num_format(format, formatCode.toUtf8().constData());  // the library keeps a copy
    }
    return format;
}

bool XlsxWorkbookBackend::writeFormula(int row, int column, const SpreadsheetFormula& formula, const QString& formatCode,
                                        const FormulaResult& result, QString& error)
{
    if (!writable(error))
        return false;
    XmlSafeText(formula.text(), m_utf8);
    FormulaResult::Kind kind = result.kind;
    m_resultUtf8.clear();
    if (kind == FormulaResult::Kind::Text)
        XmlSafeText(result.text, m_resultUtf8);
    else if (kind == FormulaResult::Kind::Error && SpreadsheetFormula::ErrorCodeOf(result.text))
        m_resultUtf8 = result.text.toStdString();
    else if (kind == FormulaResult::Kind::Error || (kind == FormulaResult::Kind::Number && !holdsNumber(result.number)))
        kind = FormulaResult::Kind::None;
    m_formulaWritten = true;
    m_formulaWithoutResult = m_formulaWithoutResult || kind == FormulaResult::Kind::None;
    return m_sheets.back()->addFormula(row, column, m_utf8, codeFormat(formatCode), kind, result.number, m_resultUtf8, error);
}

bool XlsxWorkbookBackend::setColumnWidth(int column, double width, QString& error)
{
    if (!writable(error))
        return false;
    const lxw_error result = worksheet_set_column(m_sheet, lxw_col_t(column), lxw_col_t(column), width, nullptr);
    if (result != LXW_NO_ERROR) {
        error = LibraryError(result);
        return false;
    }
    return true;
}

bool XlsxWorkbookBackend::writeBoolean(int row, int column, bool value, QString& error)
{
    return writable(error) && m_sheets.back()->addBoolean(row, column, value, error);
}

bool XlsxWorkbookBackend::closeWorkbook(QString& error)
{
    if (!m_closed) {
        // Each sheet's last rows first: the styles the library writes are the formats its cells took.
        for (const auto& sheet : m_sheets) {
            if (m_closeError.isEmpty() && !sheet->close(error))
                m_closeError = error;
        }
        m_closed = true;
        // workbook_close frees the workbook whatever it returns.
        const lxw_error result = workbook_close(m_workbook);
        if (result != LXW_NO_ERROR && m_closeError.isEmpty())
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
    return closeWorkbook(error) && writePackage(out, error);
}

bool XlsxWorkbookBackend::writePackage(QIODevice& out, QString& error)
{
    ZipPackageReader package;
    if (!package.open(m_bookPath, error)) {
        error = QStringLiteral("the written workbook cannot be read: %1").arg(error);
        return false;
    }
    ZipPackageWriter writer(out, kSheetLevel);
    std::vector<bool> written(m_sheets.size(), false);
    for (const ZipMember& member : package.members()) {
        if (m_formulaWritten && !m_formulaWithoutResult && member.name == "xl/workbook.xml") {
            if (!WriteWorkbookComputed(member, package, writer, error))
                return false;
            continue;
        }
        const int index = SheetIndex(member.name);
        if (index < 0 || std::size_t(index) >= m_sheets.size()) {
            if (!writer.copyMember(member, package, error))
                return false;
            continue;
        }
        if (written[std::size_t(index)]) {
            error = QStringLiteral("the written workbook holds %1 twice").arg(QString::fromUtf8(member.name));
            return false;
        }
        if (!WriteSheet(member, package, *m_sheets[std::size_t(index)], writer, error))
            return false;
        written[std::size_t(index)] = true;
    }
    if (std::find(written.begin(), written.end(), false) != written.end()) {
        error = QStringLiteral("the written workbook lacks a sheet");
        return false;
    }
    return writer.finish(error);
}

}  // namespace platform
