#pragma once
// What a workbook's number format says of the values it shows, alike for .xls and .xlsx.

#include <QStringView>

namespace platform {

// Whether the built-in format with that id shows a date or a time.
bool IsBuiltInDateFormat(int id);

// Whether a format code shows a date or a time.
bool IsDateFormatCode(QStringView code);

}  // namespace platform
