#pragma once
// A cell of a refused row as its user wrote it, for the workbook that gives such rows back to be
// mended: written back so, it reads as it did (a formula a spreadsheet program computes when it
// opens the file, a Boolean, a number past exact digits), and an import of that workbook refuses
// it again for the same reason.

#include <QString>

#include <cstdint>
#include <map>
#include <optional>

namespace platform {

// A formula's result as its user's workbook stored it, written beside the formula so that a
// reader that does not compute (ours among them) reads the value the user saw.
struct FormulaResult {
    enum class Kind : std::uint8_t { None, Number, Text, Boolean, Error };
    Kind kind = Kind::None;
    double number = 0;  // Number; Boolean 1 or 0
    QString text{};     // Text; Error: its code ("#DIV/0!")
};

struct CellAsWritten {
    enum class Kind : std::uint8_t { Text, Formula, Boolean, Number };
    Kind kind = Kind::Text;
    QString text;       // Text: the text; Formula: the formula without its "=" (SpreadsheetFormula)
    double number = 0;  // Number; Boolean 1 or 0
    QString formatCode{};  // Number, Formula: the code of the number format it is shown in; empty for General
    int row = 0;        // Formula: the row (from 0) it was written in; it reads only that row's cells
    bool formulaAsText = false;  // Text: a formula's text with "=", as it could not go back as a formula
    // Formula: the result its user's workbook kept (a number, a text, a Boolean or an error value
    // such as "#DIV/0!"), written as its stored result so that it reads back as that value; None
    // when not known.
    FormulaResult result{};
};

// The cells of a row that go back as something other than their text, by column.
using CellsAsWritten = std::map<int, CellAsWritten>;

struct SpreadsheetCell;

// The code of the number format a cell is shown in, to write it back so: the workbook's own code,
// else the code of the built-in format it names ("yyyy-mm-dd" and the like for a built-in date);
// empty for General.
QString NumberFormatCodeOf(const SpreadsheetCell& cell);

// A number cell as its user wrote it: its number in its number format.
CellAsWritten NumberAsWritten(const SpreadsheetCell& cell);

// How a cell an import took, at row (from 0) of a sheet whose rows are given back in the columns
// below columnCount, goes back in a row the import refused for another cell (or the service
// refused): a formula that can go back as one (see CellAsWrittenOf) as that formula, so that
// =1395.06/1.13 stays a formula; a number (no date) as that number in its number format, so that
// the workbook given back shows it as its user wrote it (100 a number, ¥1,234.50 the number
// 1234.5 in its currency format) rather than as the text the import made of it. Nothing for any
// other cell, which goes back as its text.
std::optional<CellAsWritten> TakenCellAsWritten(const SpreadsheetCell& cell, int row, int columnCount);

// How a cell an import refused goes back, the cell at row (from 0) of a sheet whose rows are
// given back in the columns below columnCount:
// - a formula that reads nothing but its own row's cells in those columns (or no cell at all),
//   built only of what SpreadsheetFormula writes, as that formula in the cell's number format;
// - any other formula as the text its user sees: its formula with "=" where the workbook keeps
//   it, else the value it shows (an error or a Boolean as one); note then tells why, naming the
//   cell, for the row's reason;
// - a Boolean as a Boolean, an error as its code alone as a formula, a number past exact digits
//   as that number, a number in a format that cannot be shown exactly as that number in that
//   format (so that it is refused again, and nothing of what the user saw is lost), anything else as WrittenValueOf gives it.
CellAsWritten CellAsWrittenOf(const SpreadsheetCell& cell, bool date1904, int row, int columnCount, QString* note = nullptr);

// The reason an import gives for a formula without its result (at row and column, from 0, of the
// named column) that goes back as its text: opening the workbook given back cannot compute it,
// so the reason asks for its value, or for the user's own workbook computed and saved. It
// stands for both the problem and the note.
QString UncomputedFormulaAsTextReason(const QString& columnName, int row, int column);

}  // namespace platform
