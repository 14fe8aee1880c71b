#pragma once
// The worksheet a spreadsheet program opens a legacy .xls (BIFF8) workbook on (the active tab, or
// the first visible worksheet when that one is hidden), read in a process of its own
// (XlsChildRead), so that a fault on a hostile file only fails the read. Its cells come as the
// .xlsx reader gives the same cells: a formula by its cached value (isFormula), a date as its
// serial number with isDate, a number with its format's id and, for a format the workbook spells
// out, its code; a Boolean as 0 or 1, an error as its code text; merged areas. A sheet whose
// every formula caches an empty text was never computed (writers without a calculation engine
// leave it so): its formulas read as Uncomputed.

#include "platform/SpreadsheetReadFailure.h"
#include "platform/SpreadsheetReadLimits.h"
#include "platform/SpreadsheetSheet.h"

#include <stop_token>

namespace platform {

class XlsSheetReader {
public:
    // stop ends the read at once (XlsChildRead::Run).
    explicit XlsSheetReader(const SpreadsheetReadLimits& limits, std::stop_token stop = {}) : m_limits(limits), m_stop(std::move(stop)) {}
    bool readFirstSheet(const QString& path, SpreadsheetSheet& sheet, QString& error);
    // The kind of failure that ended the last read that failed.
    SpreadsheetReadFailure failure() const { return m_failure; }

private:
    SpreadsheetReadLimits m_limits;
    std::stop_token m_stop;
    SpreadsheetReadFailure m_failure = SpreadsheetReadFailure::None;
};

}  // namespace platform
