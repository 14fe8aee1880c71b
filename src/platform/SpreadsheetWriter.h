#pragma once
// Writes a workbook: .xlsx through libxlsxwriter, .xls (BIFF8) through our own writer.
// Cells are written into the sheet added last; the workbook's bytes go out only at save(), into
// a device the caller opened (the file writer's, which keeps an existing file as it was when
// the save fails). In constant-memory mode an .xlsx sheet is streamed to a private temporary
// folder row by row, so rows must be written in ascending order.

#include "platform/CellAsWritten.h"
#include "platform/SpreadsheetFormat.h"

#include <QStringList>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class QIODevice;

namespace platform {

class WorkbookBackend;

class SpreadsheetWriter {
public:
    // The longest text a cell holds in either format.
    static constexpr int kMaxTextLength = 32767;

    enum class Memory { Whole, Constant };

    explicit SpreadsheetWriter(SpreadsheetFormat format, Memory memory = Memory::Whole);
    ~SpreadsheetWriter();
    SpreadsheetWriter(const SpreadsheetWriter&) = delete;
    SpreadsheetWriter& operator=(const SpreadsheetWriter&) = delete;

    SpreadsheetFormat format() const { return m_format; }
    // The format's last row and column (from 0).
    int maxRow() const;
    int maxColumn() const;

    // Adds a sheet and makes it the one cells go to. False when the name is refused: empty,
    // over 31 characters, holding one of []:*?/\ or already taken (compared without case).
    bool addSheet(const QString& name);
    // Writes a text cell; rows and columns count from 0. An empty text writes no cell, and
    // U+0000 characters are left out (no reader gets them back). The text need only live for
    // the call: what the writer keeps until save it copies.
    // False when there is no sheet, the place lies outside the format, the text is over
    // kMaxTextLength characters or, in constant-memory mode, the row lies above one written.
    bool writeText(int row, int column, const QString& text);
    // Writes the texts into the row from column 0 on; a text over kMaxTextLength keeps its
    // beginning rather than losing the row. False as writeText.
    bool writeTextRow(int row, const QStringList& texts);
    // The same, but the columns found in numbers get a number cell (General format) holding
    // that value instead of their text: a cell read as a number is written back as one.
    bool writeTextRow(int row, const QStringList& texts, const std::map<int, double>& numbers);
    // The same, but the columns found in cells are written as those cells say: a formula without
    // a stored result (its references moved from the row it was written in to this one), a
    // Boolean, a number (General format), or a text.
    bool writeTextRow(int row, const QStringList& texts, const CellsAsWritten& cells);
    // Writes a cell as its user wrote it (see the row above). A formula that cannot be written in
    // the format, or not moved to the row, goes in as its text with "=", so nothing is lost.
    bool writeCell(int row, int column, const CellAsWritten& cell);
    // The same as writeText, shown wrapped over as many lines as the cell needs.
    bool writeWrappedText(int row, int column, const QString& text);
    // Joins the rectangle (inclusive) into one cell that shows its top left cell; the other
    // cells should stay empty. .xlsx only; false for an empty or single-cell rectangle too.
    bool mergeCells(int firstRow, int lastRow, int firstColumn, int lastColumn);
    // Sets a row's height in points (0 to 409). .xlsx only.
    bool setRowHeight(int row, double height);
    // Sets a column's width in digits of the default font (0 to 255), in the sheet added last.
    bool setColumnWidth(int column, double width);
    // The widest a column gets.
    static constexpr double kMaxColumnWidth = 255;
    // A width in which a long text (a reason) still reads in one glance, wrapped over lines:
    // about 27 Chinese characters.
    static constexpr double kReadableWidth = 60;
    // Widens each column, where the default width is too narrow, to show the longest of the
    // texts the rows have in it (a row's text at its column), up to widest.
    bool widenColumnsToShow(const std::vector<QStringList>& rows, double widest = kMaxColumnWidth);
    // Widens each column, where the default width is too narrow, to the width given for it (by
    // column, in digits as WidthToShow measures), up to widest.
    bool widenColumns(const std::vector<double>& widths, double widest = kMaxColumnWidth);
    // writeTextRow, the last text (a reason) shown wrapped, so that it reads whole in a column of
    // kReadableWidth.
    bool writeTextRowWrappingLast(int row, const QStringList& texts, const CellsAsWritten& cells);
    // The width, in digits of the default font, a column needs to show text on one line.
    static double WidthToShow(QStringView text);
    // Writes a number cell shown through a built-in number format (0 General, 9 "0%",
    // 14 date, 22 date and time ...). False as writeText, and for a value the format cannot
    // hold (holdsNumber).
    bool writeNumber(int row, int column, double value, quint16 builtInFormatId = 0);
    // Whether a number cell of this format holds value so that a reader reads a number back:
    // false for NaN and infinities, and in .xlsx for the few doubles next to the largest whose
    // 16-digit text, all the library writes, lies beyond the largest double.
    bool holdsNumber(double value) const;
    // Writes the finished workbook into out, opened for writing. False with errorString() when
    // it could not be written (out then holds a part of it at most).
    bool save(QIODevice& out);

    QString errorString() const { return m_error; }
    // The reason of the first call refused since the last take, which forgets it; empty when
    // none was. The workbook's saver writes nothing while a refusal is left: a caller that
    // reports a refused cell and keeps the rest takes it.
    QString takeRefusal() { return std::exchange(m_refusal, QString()); }

private:
    bool fail(const QString& reason);
    bool checkPlace(int row, int column);
    bool writeTextCell(int row, int column, const QString& text, bool wrapped);

    SpreadsheetFormat m_format;
    Memory m_memory;
    int m_lastRow = -1;  // of the current sheet
    std::unique_ptr<WorkbookBackend> m_backend;
    QStringList m_sheetNames;
    QString m_error;
    QString m_refusal;  // the first refused since the last take
};

}  // namespace platform
