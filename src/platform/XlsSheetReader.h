#pragma once
// The first worksheet of a legacy .xls (BIFF8) workbook, read in a process of its own
// (XlsChildRead), so that a fault on a hostile file only fails the read. Its cells come as the
// .xlsx reader gives the same cells: a formula by its cached value (isFormula), a date as its
// serial number with isDate, a number with its format's id and, for a format the workbook spells
// out, its code; a Boolean as 0 or 1, an error as its code text.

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
