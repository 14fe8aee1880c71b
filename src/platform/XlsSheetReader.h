#pragma once
// The first worksheet of a legacy .xls workbook through freexl. freexl hands date cells over as
// text; they are turned back into serial numbers so a date reads alike from .xls and .xlsx.
// freexl does not expose cell formats: dates get the built-in id of their kind (14 date,
// 22 date and time, 21 time), every other cell 0; it also reads a boolean or an error as a
// number and gives formulas no cached value (they read as empty). freexl itself runs in a
// child process (XlsChildRead), so its faults on a hostile file only fail the read.

#include "platform/SpreadsheetReadFailure.h"
#include "platform/SpreadsheetReadLimits.h"
#include "platform/SpreadsheetSheet.h"

namespace platform {

class XlsSheetReader {
public:
    explicit XlsSheetReader(const SpreadsheetReadLimits& limits) : m_limits(limits) {}
    bool readFirstSheet(const QString& path, SpreadsheetSheet& sheet, QString& error);
    // The kind of failure that ended the last read that failed.
    SpreadsheetReadFailure failure() const { return m_failure; }

private:
    SpreadsheetReadLimits m_limits;
    SpreadsheetReadFailure m_failure = SpreadsheetReadFailure::None;
};

}  // namespace platform
