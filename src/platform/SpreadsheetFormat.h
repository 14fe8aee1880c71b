#pragma once
// The two workbook formats the program reads and writes.

#include <QString>

namespace platform {

enum class SpreadsheetFormat { Xlsx, Xls };

// .xlsx for a name ending in ".xlsx" in any case, the legacy .xls (BIFF8) for every other name.
SpreadsheetFormat SpreadsheetFormatForPath(const QString& path);

}  // namespace platform
