#pragma once
// Caps that keep a hostile or oversized workbook from exhausting memory or time.

#include <QtGlobal>

namespace platform {

struct SpreadsheetReadLimits {
    qint64 maxUncompressedBytes = 256LL * 1024 * 1024;  // all .xlsx members inflated together
    qint64 maxXlsFileBytes = 256LL * 1024 * 1024;       // freexl loads the whole file
    qsizetype maxCells = 5'000'000;                     // non-empty cells kept
};

}  // namespace platform
