#pragma once
// What a workbook's number format says of the values it shows, alike for .xls and .xlsx.

#include <QStringView>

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

// Whether a format code is a plain run of zeros ("000000"), which shows an integer with leading
// zeros up to the run's length. Runs past kLongestZeroPattern are not taken as one: no number
// needs more, and a workbook could otherwise blow every cell up to its code's length.
inline constexpr int kLongestZeroPattern = 32;
bool IsZeroPatternFormatCode(QStringView code);

}  // namespace platform
