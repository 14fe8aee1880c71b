#pragma once
// A cell read as typed input: the value as the program that wrote the workbook shows it, alike
// for .xls and .xlsx, so an import checks what its user sees in the cell.

#include <QString>

namespace platform {

struct SpreadsheetCell;

// From this magnitude on (2^53) a double no longer holds every integer, so a number's digits
// are no longer known.
inline constexpr double kExactIntegerLimit = 9007199254740992.0;

struct ShownCellValue {
    QString text;
    // A number at or past kExactIntegerLimit: its digits cannot be told, the value must be typed
    // as text; text holds the double in general notation, so no digit is made up.
    bool numberPastExactDigits = false;
};

// How a cell shown as a date and a time gives its value.
enum class DateTimeText {
    AsShown,  // "yyyy-MM-dd HH:mm:ss"
    DayOnly,  // "yyyy-MM-dd", for an input that takes a day (a time-only cell stays its time)
};

// The value of a cell as shown, blanks around it removed, its date serial counted from the epoch
// of its workbook (SpreadsheetSheet::date1904):
// - text (a formula's cached text too) as it stands; an empty text, an empty cell nothing;
// - a Boolean "TRUE" or "FALSE", an error its code ("#DIV/0!");
// - a number shown as a date "yyyy-MM-dd", as a time "HH:mm:ss", as both "yyyy-MM-dd HH:mm:ss";
// - an integer below kExactIntegerLimit its digits, with leading zeros up to the length of a
//   plain zero-pattern format ("000000" shows 12345 as "012345", rounding a fraction);
// - any other number its shortest decimal at the 15 significant digits spreadsheet programs show
//   (58.3 → "58.3", =0.1+0.2 → "0.3").
ShownCellValue ShownValueOf(const SpreadsheetCell& cell, bool date1904, DateTimeText dateTime = DateTimeText::AsShown);

// The reason an import gives for a row holding a number past exact digits in the named column.
QString NumberPastExactDigitsReason(const QString& columnName);

}  // namespace platform
