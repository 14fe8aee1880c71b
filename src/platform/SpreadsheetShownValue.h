#pragma once
// A cell read as typed input: the value as the program that wrote the workbook shows it, alike
// for .xls and .xlsx, so an import checks what its user sees in the cell.

#include <QString>

namespace platform {

struct SpreadsheetCell;

// From this magnitude on (2^53) a double no longer holds every integer, so a number's digits
// are no longer known.
inline constexpr double kExactIntegerLimit = 9007199254740992.0;

// Why a cell's value cannot be taken as typed input.
enum class ShownValueProblem {
    None,
    // A number at or past kExactIntegerLimit: its digits cannot be told, the value must be typed
    // as text; text holds every digit of the number the cell holds, so none is made up.
    NumberPastExactDigits,
    Uncomputed,         // a formula whose result the workbook does not hold; text is empty
    ErrorValue,         // text is the error's code ("#DIV/0!")
    Boolean,            // text is "TRUE" or "FALSE"
    UnshowableFormat,   // a number format this program cannot show exactly; text is empty
    // An amount typed with more than two decimals: money is counted in cents, and the cell holds
    // more than the cents it shows; text is the number typed.
    MoreThanCents,
    // A text that begins with "=": a formula written as text (as the rows given back to be
    // mended hold a formula that could not go back as one), never data; text is the text.
    FormulaAsText,
};

struct ShownCellValue {
    QString text;
    ShownValueProblem problem = ShownValueProblem::None;
    QString formatCode{};  // the format that cannot be shown, for UnshowableFormat
};

// How a cell shown as a date and a time gives its value.
enum class DateTimeText {
    AsShown,  // "yyyy-MM-dd HH:mm:ss"
    DayOnly,  // "yyyy-MM-dd", for an input that takes a day (a time-only cell stays its time)
};

// The value of a cell as shown, blanks around it removed, its date serial counted from the epoch
// of its workbook (SpreadsheetSheet::date1904):
// - text (a formula's cached text too) as it stands; an empty text, an empty cell nothing; a
//   text (not a formula's) that begins with "=" as FormulaAsText;
// - a Boolean "TRUE" or "FALSE", an error its code ("#DIV/0!"), a formula without its result
//   nothing, each with its problem: none of them is typed input (a formula without its result
//   that is an error's code alone, as the rows given back hold an error, is that error);
// - a number shown as a date "yyyy-MM-dd", as a time "HH:mm:ss", as both "yyyy-MM-dd HH:mm:ss";
// - a number at or past kExactIntegerLimit every digit it holds, as NumberPastExactDigits;
// - a number in General (or a text format): an integer its digits, any other number its
//   shortest decimal at the 15 significant digits spreadsheet programs show (58.3 → "58.3",
//   =0.1+0.2 → "0.3");
// - a number in any other format as the format shows it (FormattedNumberText: "0000-00000000"
//   shows 1062345678 as "0010-62345678", "0%" shows 0.5 as "50%"), or nothing with
//   UnshowableFormat where it cannot be shown exactly.
ShownCellValue ShownValueOf(const SpreadsheetCell& cell, bool date1904, DateTimeText dateTime = DateTimeText::AsShown);

// The number a Number cell holds as decimal text, whatever its format shows (a currency sign,
// thousands separators, an accounting dash for zero, a percent sign): an integer its digits, any
// other number its shortest decimal at 15 significant digits; past exact digits with its problem.
// For an input that takes a number, such as an amount.
ShownCellValue NumberValueOf(const SpreadsheetCell& cell);

// A Number cell as an amount of money: the number rounded to cents as spreadsheet programs show it
// at two decimals (15 significant digits, then half away from zero), written short ("1234.57",
// "110.5", "1200"), whatever its format shows. A formula's result is rounded so (=1395.06/1.13
// gives "1234.57"); a number typed with more than two decimals (1234.567, shown 1234.57 in a format
// of two decimals) holds more than the cents the user sees and is refused as MoreThanCents, its
// text the number typed. Past exact digits as NumberValueOf.
ShownCellValue CentsValueOf(const SpreadsheetCell& cell);

// Whether a decimal text ("1234.5", "-0.125") has more than two decimals that are not zero.
bool HasMoreThanCents(const QString& decimal);

// A cell as its user wrote it, to give back a cell an import refused so that nothing typed is
// lost: a formula the workbook spells out as "=" and its text; a number in a format that cannot
// be shown exactly as its number (NumberValueOf); any other cell as ShownValueOf shows it (a
// formula whose text the workbook does not hold: nothing).
QString WrittenValueOf(const SpreadsheetCell& cell, bool date1904);

// The reason an import gives for a row holding a number past exact digits in the named column.
QString NumberPastExactDigitsReason(const QString& columnName);

// Whether text is one of the error values spreadsheet programs show ("#DIV/0!", "#N/A" ...).
bool IsErrorCode(const QString& text);

// A cell's name as spreadsheet programs show it: row 4, column 3 (from 0) is "D5".
QString SpreadsheetCellName(int row, int column);

// A row's reason (cells named "单元格D13", as the reasons below name them) for the row moved from
// row fromRow to row toRow (from 0): each cell of fromRow named in toRow, "单元格D9" for the row
// now at 8; other names stay. The reason as it stands when fromRow is negative (a row read from
// no sheet) or equals toRow.
QString ReasonForMovedRow(const QString& reason, int fromRow, int toRow);

// The reason an import gives for a row whose cell at row and column (from 0) of the named column
// shows a value with a problem; empty for none.
QString ShownValueProblemReason(const ShownCellValue& shown, const QString& columnName, int row, int column);

}  // namespace platform
