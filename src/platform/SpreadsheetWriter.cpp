/*
 * Writes a workbook through one of two backends, picked by format, after checking names, places
 * and values itself. A sheet must be added before cells are written, and save comes last. Cell
 * writes, merges, widths and heights pass through checkPlace, which also records the row last
 * touched, so with constant memory the order of calls matters. Refusals go through fail, which
 * keeps the latest reason and, apart from it, the first.
 */
#include "platform/SpreadsheetWriter.h"

#include "platform/BiffWorkbookBackend.h"
#include "platform/SpreadsheetFormula.h"
#include "platform/XlsxWorkbookBackend.h"

#include <QIODevice>
#include <cmath>

namespace platform {
namespace {
constexpr int kMaxSheetNameLength = 31;
constexpr quint16 kLastBuiltInFormatId = 49;

// The length is counted in UTF-16 units, as QString does. An apostrophe may stand inside a name
// but not at either end, because formulas quote sheet names with it.
bool IsAcceptableSheetName(const QString& name)
{
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    if (name.isEmpty() || name.size() > kMaxSheetNameLength || name.startsWith(QLatin1Char('\''))
        || name.endsWith(QLatin1Char('\'')))
        return false;
    for (QChar c : name) {
        if (forbidden.contains(c))
            return false;
    }
    return true;
}
}  // namespace

// Only the .xlsx backend is told of constant memory, but checkPlace holds either format to the row
// order when it is asked for.
SpreadsheetWriter::SpreadsheetWriter(SpreadsheetFormat format, Memory memory) : m_format(format), m_memory(memory)
{
    if (format == SpreadsheetFormat::Xlsx)
        m_backend = std::make_unique<XlsxWorkbookBackend>(memory == Memory::Constant);
    else
        m_backend = std::make_unique<BiffWorkbookBackend>();
}

// Defined where the backends' headers are included, since unique_ptr needs a complete type to
// delete.
SpreadsheetWriter::~SpreadsheetWriter() = default;

int SpreadsheetWriter::maxRow() const
{
    return m_backend->maxRow();
}

int SpreadsheetWriter::maxColumn() const
{
    return m_backend->maxColumn();
}

// Returns false so that a caller can refuse in one statement. A backend's failure arrives with
// m_error itself as the reason; the call then serves to keep it in m_refusal if it is the first.
bool SpreadsheetWriter::fail(const QString& reason)
{
    m_error = reason;
    if (m_refusal.isEmpty())
        m_refusal = reason;
    return false;
}

bool SpreadsheetWriter::addSheet(const QString& name)
{
    if (!IsAcceptableSheetName(name))
        return fail(QStringLiteral("sheet name not allowed: %1").arg(name));
    // Spreadsheet programs take "Data" and "data" for the same sheet name.
    if (m_sheetNames.contains(name, Qt::CaseInsensitive))
        return fail(QStringLiteral("sheet name already taken: %1").arg(name));
    if (!m_backend->addSheet(name, m_error))
        return false;
    m_sheetNames.push_back(name);
    // The new sheet starts its own row order, so row 0 is allowed again.
    m_lastRow = -1;
    return true;
}

// More than a test: it moves m_lastRow to the row asked for, even if the caller then refuses the
// value or has nothing to write.
bool SpreadsheetWriter::checkPlace(int row, int column)
{
    if (m_sheetNames.isEmpty())
        return fail(QStringLiteral("no sheet to write into"));
    if (row < 0 || row > maxRow() || column < 0 || column > maxColumn())
        return fail(QStringLiteral("cell outside the sheet: row %1, column %2").arg(row + 1).arg(column + 1));
    // Writing again in the same row is fine; only going back is refused, so row 3 after row 5
    // fails with constant memory.
    if (m_memory == Memory::Constant && row < m_lastRow)
        return fail(QStringLiteral("row %1 written after row %2").arg(row + 1).arg(m_lastRow + 1));
    m_lastRow = row;
    return true;
}

bool SpreadsheetWriter::writeText(int row, int column, const QString& text)
{
    return writeTextCell(row, column, text, false);
}

bool SpreadsheetWriter::writeWrappedText(int row, int column, const QString& text)
{
    return writeTextCell(row, column, text, true);
}

bool SpreadsheetWriter::writeTextRow(int row, const QStringList& texts)
{
    return writeTextRow(row, texts, CellsAsWritten());
}

// A number replaces the text of its column, and a number for a column past the end of texts is not
// written. Texts are cut to the limit here, where writeText alone would refuse them. A failure
// stops the row and leaves the cells before it written.
bool SpreadsheetWriter::writeTextRow(int row, const QStringList& texts, const std::map<int, double>& numbers)
{
    for (int column = 0; column < texts.size(); ++column) {
        const auto number = numbers.find(column);
        const bool written = number != numbers.end() ? writeNumber(row, column, number->second)
                                                     : writeText(row, column, texts[column].left(kMaxTextLength));
        if (!written)
            return false;
    }
    return true;
}

bool SpreadsheetWriter::writeTextRow(int row, const QStringList& texts, const CellsAsWritten& cells)
{
    for (int column = 0; column < texts.size(); ++column) {
        const auto cell = cells.find(column);
        const bool written = cell != cells.end() ? writeCell(row, column, cell->second)
                                                 : writeText(row, column, texts[column].left(kMaxTextLength));
        if (!written)
            return false;
    }
    return true;
}

bool SpreadsheetWriter::writeCell(int row, int column, const CellAsWritten& cell)
{
    switch (cell.kind) {
    case CellAsWritten::Kind::Text:
        return writeText(row, column, cell.text.left(kMaxTextLength));
    case CellAsWritten::Kind::Number:
        // Without a format of its own the number takes the plain path and its checks; with one,
        // the same checks are made here, as writeNumber accepts only built-in formats.
        if (cell.formatCode.isEmpty())
            return writeNumber(row, column, cell.number);
        if (!checkPlace(row, column))
            return false;
        if (!holdsNumber(cell.number))
            return fail(QStringLiteral("number beyond what a workbook holds: %1").arg(cell.number, 0, 'g', 17));
        return m_backend->writeNumberInFormat(row, column, cell.number, cell.formatCode, m_error) || fail(m_error);
    case CellAsWritten::Kind::Boolean:
        if (!checkPlace(row, column))
            return false;
        return m_backend->writeBoolean(row, column, cell.number != 0, m_error) || fail(m_error);
    case CellAsWritten::Kind::Formula:
        break;
    }
    const std::optional<SpreadsheetFormula> parsed = SpreadsheetFormula::Parse(cell.text);
    // The formula is shifted by as many rows as its cell moves: from row 9 to row 4 is a shift of
    // -5, with the columns unchanged.
    const std::optional<SpreadsheetFormula> moved = parsed ? parsed->moved(row - cell.row, 0, true) : std::nullopt;
    // A formula that does not parse, cannot be carried over or, for .xls, has no tokens is kept as
    // text with its "=", so nothing the user wrote is lost. ShownValueOf reports such a text as
    // FormulaAsText when it is read back.
    if (!moved || !moved->isPortable() || (m_format == SpreadsheetFormat::Xls && !moved->biffTokens()))
        return writeText(row, column, (QLatin1Char('=') + cell.text).left(kMaxTextLength));
    if (!checkPlace(row, column))
        return false;
    return m_backend->writeFormula(row, column, *moved, cell.formatCode, cell.result, m_error) || fail(m_error);
}

bool SpreadsheetWriter::writeTextRowWrappingLast(int row, const QStringList& texts, const CellsAsWritten& cells)
{
    if (texts.isEmpty())
        return true;
    const QString& last = texts.back();
    if (!writeTextRow(row, texts.mid(0, texts.size() - 1), cells))
        return false;
    // A last column listed in cells keeps its own kind and is not wrapped; wrapping is for plain
    // text.
    if (cells.count(int(texts.size()) - 1))
        return writeCell(row, int(texts.size()) - 1, cells.at(int(texts.size()) - 1));
    return writeTextCell(row, int(texts.size()) - 1, last.left(kMaxTextLength), true);
}

bool SpreadsheetWriter::setColumnWidth(int column, double width)
{
    // A width belongs to no row, so the last row touched is passed: a fixed row 0 would be refused
    // with constant memory once writing had gone further down.
    if (!checkPlace(m_lastRow < 0 ? 0 : m_lastRow, column))
        return false;
    // Put as a negated range so that NaN, which fails both comparisons, is refused as well.
    if (!(width >= 0 && width <= kMaxColumnWidth))
        return fail(QStringLiteral("column width %1 outside 0 to %2").arg(width).arg(kMaxColumnWidth));
    return m_backend->setColumnWidth(column, width, m_error) || fail(m_error);
}

double SpreadsheetWriter::WidthToShow(QStringView text)
{
    // Spreadsheet programs measure columns in digits of the default font; a CJK character or a
    // full-width form takes about two of them, a letter a little more than one.
    constexpr double kWide = 2.2, kNarrow = 1.15, kMargin = 1.5;
    double width = 0;
    // Read as whole code points, so a character beyond U+FFFF counts once and not as two
    // surrogates. Two CJK characters come to 2 * 2.2 + 1.5 = 5.9, two letters to 3.8.
    for (const char32_t c : text.toUcs4()) {
        const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3)
                          || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60)
                          || (c >= 0xFFE0 && c <= 0xFFE6) || c >= 0x20000;
        width += wide ? kWide : kNarrow;
    }
    return width + kMargin;
}

bool SpreadsheetWriter::widenColumnsToShow(const std::vector<QStringList>& rows, double widest)
{
    std::vector<double> widths;
    for (const QStringList& row : rows) {
        // Rows may differ in length; the list grows to the longest and holds the widest text of
        // each column.
        if (widths.size() < std::size_t(row.size()))
            widths.resize(std::size_t(row.size()), 0);
        for (qsizetype column = 0; column < row.size(); ++column)
            widths[std::size_t(column)] = std::max(widths[std::size_t(column)], WidthToShow(row[column]));
    }
    return widenColumns(widths, widest);
}

bool SpreadsheetWriter::widenColumns(const std::vector<double>& widths, double widest)
{
    constexpr double kDefaultWidth = 8.43;
    for (std::size_t column = 0; column < widths.size() && int(column) <= maxColumn(); ++column) {
        // Columns whose text fits the default width are left alone, and those past the sheet's
        // last column are passed over. A text needing 60 with widest at 40 gets 40.
        if (widths[column] > kDefaultWidth && !setColumnWidth(int(column), std::min({widths[column], widest, kMaxColumnWidth})))
            return false;
    }
    return true;
}

bool SpreadsheetWriter::mergeCells(int firstRow, int lastRow, int firstColumn, int lastColumn)
{
    if (firstRow > lastRow || firstColumn > lastColumn || (firstRow == lastRow && firstColumn == lastColumn))
        return fail(QStringLiteral("not a range of cells to merge"));
    // Checking both corners covers the range between them. It also moves the row order to lastRow,
    // so with constant memory cells in the rows above it must be written before the merge.
    if (!checkPlace(firstRow, firstColumn) || !checkPlace(lastRow, lastColumn))
        return false;
    return m_backend->mergeCells(firstRow, lastRow, firstColumn, lastColumn, m_error) || fail(m_error);
}

bool SpreadsheetWriter::setRowHeight(int row, double height)
{
    constexpr double kMaxRowHeight = 409;
    // Setting a height counts as touching the row, so with constant memory it cannot be done for a
    // row already passed.
    if (!checkPlace(row, 0))
        return false;
    if (!(height >= 0 && height <= kMaxRowHeight))
        return fail(QStringLiteral("row height %1 outside 0 to %2").arg(height).arg(kMaxRowHeight));
    return m_backend->setRowHeight(row, height, m_error) || fail(m_error);
}

// Place and length are checked before the empty text is let through, so a wrong place fails even
// with nothing to write. The length is that of the text as given, before U+0000 is taken out.
bool SpreadsheetWriter::writeTextCell(int row, int column, const QString& text, bool wrapped)
{
    if (!checkPlace(row, column))
        return false;
    if (text.size() > kMaxTextLength)
        return fail(QStringLiteral("text longer than %1 characters").arg(kMaxTextLength));
    if (text.isEmpty())
        return true;
    // Neither library carries U+0000 (both read texts as C strings), so it is left out.
    if (!text.contains(QChar(0)))
        return m_backend->writeText(row, column, text, wrapped, m_error) || fail(m_error);
    QString cellText = text;
    cellText.remove(QChar(0));
    if (cellText.isEmpty())
        return true;
    return m_backend->writeText(row, column, cellText, wrapped, m_error) || fail(m_error);
}

bool SpreadsheetWriter::writeNumber(int row, int column, double value, quint16 builtInFormatId)
{
    if (!checkPlace(row, column))
        return false;
    // Tested apart from holdsNumber, which refuses such values too, to give a reason of its own.
    if (!std::isfinite(value))
        return fail(QStringLiteral("not a finite number"));
    // Seventeen digits are enough to tell any double from its neighbours, so the message names the
    // exact value refused.
    if (!holdsNumber(value))
        return fail(QStringLiteral("number beyond what a workbook holds: %1").arg(value, 0, 'g', 17));
    if (builtInFormatId > kLastBuiltInFormatId)
        return fail(QStringLiteral("no built-in number format %1").arg(builtInFormatId));
    return m_backend->writeNumber(row, column, value, builtInFormatId, m_error) || fail(m_error);
}

bool SpreadsheetWriter::holdsNumber(double value) const
{
    // The backend is asked only about finite numbers, so its own limit need not consider NaN or
    // infinity.
    return std::isfinite(value) && m_backend->holdsNumber(value);
}

bool SpreadsheetWriter::save(QIODevice& out)
{
    // Neither workbook format allows a file with no sheet at all.
    if (m_sheetNames.isEmpty())
        return fail(QStringLiteral("workbook has no sheet"));
    return m_backend->finish(out, m_error);
}

}  // namespace platform
