/*
 * Collects a sheet's cells, renders its rows as XML into m_out and moves that text to a temporary
 * file, from which it is read back in pieces. The add calls and setRowHeight go through row(),
 * which either keeps rows in a map until close() or holds a single one and renders it when a
 * higher row begins. Along the way takeIn() widens the range that dimension() reports. The order
 * of calls is cells and heights, close(), startBody(), then readBody() until it returns 0. The
 * first failure kept in m_failure ends further writing.
 */
#include "platform/XlsxSheetData.h"

#include "platform/XlsxNumberTexts.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <charconv>

namespace platform {
namespace {

// Rendered rows go to the body file, and come back, in pieces of about this size: few calls
// per megabyte, little memory held.
constexpr std::size_t kFlushBytes = 64 * 1024;
// Room for the rows before a flush and the row that crosses it, so the buffer seldom grows.
constexpr std::size_t kBufferBytes = kFlushBytes + 16 * 1024;
// The library's default row height: a row of this height states none.
constexpr double kDefaultRowHeight = 15;

void AppendNumber(std::string& out, unsigned value)
{
    // The largest 32-bit value, 4294967295, has 10 digits, so to_chars cannot run out of room.
    char text[12];
    const auto written = std::to_chars(text, text + sizeof text, value);
    out.append(text, std::size_t(written.ptr - text));
}

// "A1", "Y301", "XFD1048576".
void AppendCellName(std::string& out, int row, int column)
{
    char letters[4];
    int count = 0;
    // Letters count from 1 with no zero digit, hence the 1 taken off before each division. Column
    // 26 gives rest 27: 26 % 26 is A, then rest is 1 and gives A again, so AA. The last letter
    // comes out first, and the loop below turns the order round.
    for (unsigned rest = unsigned(column) + 1; rest > 0; rest = (rest - 1) / 26)
        letters[count++] = char('A' + (rest - 1) % 26);
    while (count > 0)
        out.push_back(letters[--count]);
    AppendNumber(out, unsigned(row) + 1);
}

// The library's escapes of a text: &, < and > as XML entities, the control characters XML
// cannot hold (all below 0x20 but tab and line feed) as "_xHHHH_".
void AppendEscaped(std::string& out, std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    const char* run = text.data();
    const char* const end = text.data() + text.size();
    for (const char* at = run; at < end; ++at) {
        // Unsigned, so that the bytes of a UTF-8 sequence (0x80 and up) compare above '>' and pass
        // unchanged.
        const auto c = static_cast<unsigned char>(*at);
        if (c > '>' || (c >= 0x20 && c != '&' && c != '<' && c != '>') || c == '\t' || c == '\n')
            continue;
        // Plain characters are copied as one run when an escape interrupts them; the rest follows
        // after the loop.
        out.append(run, std::size_t(at - run));
        run = at + 1;
        if (c == '&') {
            out.append("&amp;");
        } else if (c == '<') {
            out.append("&lt;");
        } else if (c == '>') {
            out.append("&gt;");
        } else {
            // Only control characters get here: 0x0B becomes _x000B_.
            const char escape[] = {'_', 'x', '0', '0', kHex[c >> 4], kHex[c & 0xF], '_'};
            out.append(escape, sizeof escape);
        }
    }
    out.append(run, std::size_t(end - run));
}

// The library keeps a text's spaces at its ends when its escaped text begins or ends with one.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

// A height as the library writes it, "%.16G".
void AppendHeight(std::string& out, double height)
{
    char text[40];
    const auto written = LibraryNumberText(height, text, text + sizeof text);
    out.append(text, std::size_t(written.ptr - text));
}

}  // namespace

// A column beyond the last cell's is appended without a search, which keeps ascending input cheap.
// Otherwise the row is searched first, and a column not found goes to the end with sorted cleared:
// after columns 0 and 2, column 1 is stored third and render() puts it in place. The reference
// holds until the next cell is appended.
XlsxSheetData::Cell& XlsxSheetData::Row::at(int column)
{
    if (used > 0 && cells[used - 1].column >= column) {
        for (std::size_t i = 0; i < used; ++i)
            if (cells[i].column == column)
                return cells[i];
        sorted = false;
    }
    // Cells past used are left over from an earlier row and are handed out again with their old
    // contents, so add() has to set every field.
    if (used == cells.size())
        cells.emplace_back();
    Cell& cell = cells[used++];
    cell.column = column;
    return cell;
}

void XlsxSheetData::Row::clear()
{
    // The cells stay in the vector for their text buffers. height keeps its old value too, which
    // counts only while heightSet is true.
    used = 0;
    sorted = true;
    heightSet = false;
}

XlsxSheetData::XlsxSheetData(const QString& bodyPath, bool rowsInOrder) : m_body(bodyPath), m_rowsInOrder(rowsInOrder)
{
}

// Keeps the first reason, so later calls report what went wrong first. Returns false so that a
// caller can return its result directly.
bool XlsxSheetData::fail(const QString& reason, QString& error)
{
    if (m_failure.isEmpty())
        m_failure = reason;
    error = m_failure;
    return false;
}

// The row to write to, or null with a reason. With rows in order, a higher index renders the row
// under way and reuses m_current, so an earlier pointer then means the new row. A lower index is
// refused without setting m_failure, and the sheet can still be written.
XlsxSheetData::Row* XlsxSheetData::row(int index, QString& error)
{
    if (!m_failure.isEmpty()) {
        error = m_failure;
        return nullptr;
    }
    if (m_closed) {
        error = QStringLiteral("the sheet is already written");
        return nullptr;
    }
    if (!m_rowsInOrder)
        return &m_rows[index];
    if (index == m_currentIndex)
        return &m_current;
    if (index < m_currentIndex) {
        error = QStringLiteral("row %1 written after row %2").arg(index + 1).arg(m_currentIndex + 1);
        return nullptr;
    }
    if (m_currentIndex >= 0) {
        render(m_currentIndex, m_current);
        m_current.clear();
        // If this fails, m_currentIndex still names the row just rendered, but m_failure is set
        // and row() hands out nothing more.
        if (m_out.size() >= kFlushBytes && !flush(error))
            return nullptr;
    }
    m_currentIndex = index;
    return &m_current;
}

void XlsxSheetData::takeIn(int row, int column)
{
    // The starting values lie outside any cell, so the first call sets both ends of each range.
    m_rowMin = std::min(m_rowMin, row);
    m_rowMax = std::max(m_rowMax, row);
    m_columnMin = std::min(m_columnMin, column);
    m_columnMax = std::max(m_columnMax, column);
}

// The common path of all cell kinds. The range grows only after row() has accepted the row, so a
// refused cell leaves it alone. The format pointer is kept and first used in render(), so the
// format must live until the row is rendered.
bool XlsxSheetData::add(int row, int column, Kind kind, std::string_view utf8, double number, lxw_format* format,
                        QString& error)
{
    Row* const cells = this->row(row, error);
    if (!cells)
        return false;
    Cell& cell = cells->at(column);
    cell.format = format;
    cell.kind = kind;
    cell.number = number;
    cell.text.assign(utf8);
    // A reused or overwritten cell may still hold a formula's result; addFormula sets the new one
    // after this.
    cell.result = FormulaResult::Kind::None;
    cell.resultText.clear();
    takeIn(row, column);
    return true;
}

bool XlsxSheetData::addText(int row, int column, std::string_view utf8, lxw_format* format, QString& error)
{
    return add(row, column, Kind::Text, utf8, 0, format, error);
}

bool XlsxSheetData::addNumber(int row, int column, double value, lxw_format* format, QString& error)
{
    return add(row, column, Kind::Number, {}, value, format, error);
}

bool XlsxSheetData::addFormula(int row, int column, std::string_view utf8, lxw_format* format, FormulaResult::Kind resultKind,
                               double resultNumber, std::string_view resultText, QString& error)
{
    if (!add(row, column, Kind::Formula, utf8, resultNumber, format, error))
        return false;
    // row() cannot return null here: add() has just succeeded with the same row, which is still
    // the one under way or in the map.
    Cell& cell = this->row(row, error)->at(column);
    cell.result = resultKind;
    cell.resultText.assign(resultText);
    return true;
}

bool XlsxSheetData::addBoolean(int row, int column, bool value, QString& error)
{
    return add(row, column, Kind::Boolean, {}, value ? 1 : 0, nullptr, error);
}

// Also creates the row, so a height alone gives it an element without cells. Set on row index 9 of
// an empty sheet, it makes the range A10; a cell in column index 2 of that row then makes it
// A10:C10.
bool XlsxSheetData::setRowHeight(int row, double height, QString& error)
{
    Row* const cells = this->row(row, error);
    if (!cells)
        return false;
    cells->heightSet = true;
    cells->height = height;
    // The library takes a row in with the range's first column, or column A while it has none.
    takeIn(row, m_columnMin <= m_columnMax ? m_columnMin : 0);
    return true;
}

void XlsxSheetData::addMerge(int lastRow, int lastColumn)
{
    // Touches only the range: no row or cell is made, so this works in any row order and cannot
    // fail.
    takeIn(lastRow, lastColumn);
}

void XlsxSheetData::render(int index, Row& row)
{
    std::string& out = m_out;
    if (out.capacity() < kBufferBytes)
        out.reserve(kBufferBytes);
    out.append("<row r=\"");
    AppendNumber(out, unsigned(index) + 1);
    out.push_back('"');
    // Height 0 gives only the hidden mark, 15 gives nothing, and 20 gives ht 20 with customHeight.
    if (row.heightSet && row.height == 0) {
        out.append(" hidden=\"1\"");
    } else if (row.heightSet && row.height != kDefaultRowHeight) {
        out.append(" ht=\"");
        AppendHeight(out, row.height);
        out.append("\" customHeight=\"1\"");
    }
    if (row.used == 0) {
        out.append("/>");
        return;
    }
    out.push_back('>');
    // Sorts the used cells only, as those behind them belong to earlier rows.
    if (!row.sorted)
        std::sort(row.cells.begin(), row.cells.begin() + std::ptrdiff_t(row.used),
                  [](const Cell& a, const Cell& b) { return a.column < b.column; });
    for (std::size_t i = 0; i < row.used; ++i) {
        const Cell& cell = row.cells[i];
        out.append("<c r=\"");
        AppendCellName(out, index, cell.column);
        out.push_back('"');
        // The default format's index is 0, which the library leaves out.
        const int32_t style = cell.format ? lxw_format_get_xf_index(cell.format) : 0;
        if (style > 0) {
            out.append(" s=\"");
            AppendNumber(out, unsigned(style));
            out.push_back('"');
        }
        if (cell.kind == Kind::Text) {
            // Testing the unescaped text gives the same answer as testing the escaped one: spaces,
            // tabs and line feeds are not escaped, and no escape begins or ends with one. The
            // check for empty comes first because front() and back() need a character.
            const bool keepSpaces = !cell.text.empty() && (IsSpace(cell.text.front()) || IsSpace(cell.text.back()));
            out.append(keepSpaces ? " t=\"inlineStr\"><is><t xml:space=\"preserve\">" : " t=\"inlineStr\"><is><t>");
            AppendEscaped(out, cell.text);
            out.append("</t></is></c>");
        } else if (cell.kind == Kind::Formula) {
            // The stored result beside the formula, its type on the cell.
            static constexpr std::string_view kTypes[] = {">", ">", " t=\"str\">", " t=\"b\">", " t=\"e\">"};
            // Indexed by the enumerator's value, so the order of kTypes must follow that of
            // FormulaResult::Kind.
            out.append(kTypes[std::size_t(cell.result)]);
            out.append("<f>");
            AppendEscaped(out, cell.text);
            out.append("</f>");
            if (cell.result == FormulaResult::Kind::Number) {
                out.append("<v>");
                AppendXlsxNumberText(cell.number, out);
                out.append("</v>");
            } else if (cell.result == FormulaResult::Kind::Boolean) {
                out.append(cell.number != 0 ? "<v>1</v>" : "<v>0</v>");
            } else if (cell.result != FormulaResult::Kind::None) {
                out.append("<v>");
                AppendEscaped(out, cell.resultText);
                out.append("</v>");
            }
            out.append("</c>");
        } else if (cell.kind == Kind::Boolean) {
            out.append(cell.number != 0 ? " t=\"b\"><v>1</v></c>" : " t=\"b\"><v>0</v></c>");
        } else {
            out.append("><v>");
            AppendXlsxNumberText(cell.number, out);
            out.append("</v></c>");
        }
    }
    out.append("</row>");
}

bool XlsxSheetData::flush(QString& error)
{
    if (m_out.empty())
        return true;
    // Opened at the first flush with text, so a sheet without rows makes no file. NewOnly refuses
    // a name that already exists, and ReadWrite lets readBody() use the same handle.
    if (!m_body.isOpen() && !m_body.open(QIODevice::ReadWrite | QIODevice::NewOnly | QIODevice::Unbuffered))
        return fail(QStringLiteral("the sheet cannot be written to the temporary folder: %1").arg(m_body.errorString()), error);
    // A write the file system cuts short (a full disk, a file size limit) is continued, so the
    // write that fails says why.
    for (qint64 done = 0; done < qint64(m_out.size());) {
        const qint64 written = m_body.write(m_out.data() + done, qint64(m_out.size()) - done);
        // A write of 0 bytes counts as a full disk, since repeating it could loop forever.
        if (written <= 0)
            return fail(QStringLiteral("the sheet cannot be written to the temporary folder: %1")
                            .arg(written < 0 ? m_body.errorString() : QString::fromLocal8Bit(std::strerror(ENOSPC))), error);
        done += written;
    }
    m_bodySize += m_out.size();
    m_out.clear();
    return true;
}

// Calling it again after success does nothing, and after a failure it gives the same reason again.
bool XlsxSheetData::close(QString& error)
{
    if (!m_failure.isEmpty())
        return fail(m_failure, error);
    if (m_closed)
        return true;
    if (m_rowsInOrder) {
        if (m_currentIndex >= 0)
            render(m_currentIndex, m_current);
    } else {
        // The map runs in ascending row order, whatever order the rows came in. Flushing on the
        // way keeps the rendered text from piling up beside the rows.
        for (auto& [index, row] : m_rows) {
            render(index, row);
            if (m_out.size() >= kFlushBytes && !flush(error))
                return false;
        }
        m_rows.clear();
    }
    m_closed = true;
    return flush(error);
}

std::string XlsxSheetData::dimension() const
{
    std::string range;
    if (!hasRange()) {
        range = "A1";
        return range;
    }
    // Rows 2 to 4 and columns 1 to 3, counted from 0, give B3:D5.
    AppendCellName(range, m_rowMin, m_columnMin);
    if (m_rowMin != m_rowMax || m_columnMin != m_columnMax) {
        range.push_back(':');
        AppendCellName(range, m_rowMax, m_columnMax);
    }
    return range;
}

// Call it once close() has returned true; an earlier call is itself recorded as the sheet's
// failure. It may be called again to read the rows from the start.
bool XlsxSheetData::startBody(QString& error)
{
    if (!m_closed || !m_failure.isEmpty())
        return fail(QStringLiteral("the sheet is not written"), error);
    m_bodyRead = 0;
    // With no bytes written the file was never opened, so there is nothing to seek in.
    if (m_bodySize > 0 && !m_body.seek(0))
        return fail(QStringLiteral("the sheet cannot be read from the temporary folder: %1").arg(m_body.errorString()), error);
    return true;
}

qint64 XlsxSheetData::readBody(char* data, qint64 size, QString& error)
{
    // Never more than the bytes left, and a negative size counts as 0. A read may bring fewer
    // bytes than asked, so the caller goes on until 0.
    const qint64 wanted = qint64(std::min<quint64>(m_bodySize - m_bodyRead, quint64(std::max<qint64>(size, 0))));
    if (wanted == 0)
        return 0;
    const qint64 got = m_body.read(data, wanted);
    // Bytes are still due here, so a read of 0 means the file is shorter than what was written.
    if (got <= 0) {
        fail(QStringLiteral("the sheet cannot be read from the temporary folder: %1")
                 .arg(got < 0 ? m_body.errorString() : QStringLiteral("it ends early")), error);
        return -1;
    }
    m_bodyRead += quint64(got);
    return got;
}

}  // namespace platform
