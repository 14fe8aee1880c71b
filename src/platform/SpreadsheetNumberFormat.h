#pragma once
// What a workbook's number format says of the values it shows, alike for .xls and .xlsx.

#include <QString>
#include <QStringView>

#include <optional>

namespace platform {

// Whether the built-in format with that id shows a date or a time.
bool IsBuiltInDateFormat(int id);

// Whether a format code shows a date or a time.
bool IsDateFormatCode(QStringView code);

// Which halves of a moment a date or time format shows.
struct DateFormatParts {
    bool date = false;
    bool time = false;
};

// The halves the format shows: by its code when the workbook spells it out, else by the built-in
// id. Nothing for a format that shows no date or time.
DateFormatParts DateFormatPartsOf(int id, QStringView code);

// The code a built-in number format id stands for, as spreadsheet programs show it; empty for
// General, for the date ids and for ids this program does not know (shown as General).
QString BuiltInFormatCode(int id);

// Whether a format code shows a number as General does ("General", the Chinese edition's
// "G/通用格式", and a text format "@", which leaves a typed number as it stands).
bool IsGeneralFormatCode(QStringView code);

// A number that is no date, as a format code that is not General shows it: digit placeholders
// (0 # ?) with the characters between and around them (0000-00000000 shows 1062345678 as
// 0010-62345678), fixed decimals rounded as spreadsheet programs round them (15 significant
// digits first, then half away from zero), thousands separators, percentages, quoted and escaped
// text, currency brackets, colours, and a section for negative numbers and for zero. Nothing
// where the code asks for what cannot be shown here exactly: exponents, fractions, conditions,
// unknown letters or brackets, a code longer than spreadsheet programs take.
std::optional<QString> FormattedNumberText(double number, QStringView code);

}  // namespace platform
