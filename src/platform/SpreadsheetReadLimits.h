#pragma once
// Caps that keep a hostile or oversized workbook from exhausting memory or time.

#include <QtGlobal>

namespace platform {

struct SpreadsheetReadLimits {
    qint64 maxUncompressedBytes = 256LL * 1024 * 1024;  // all .xlsx members inflated together
    qint64 maxXlsFileBytes = 256LL * 1024 * 1024;       // freexl loads the whole file
    qsizetype maxCells = 5'000'000;                     // non-empty cells kept

    // The text the cells may hold in all, two bytes a character, counted as they are read with a
    // text that many cells share counted in each (whoever uses the cells may well give each its
    // own copy): a few times the file's size plus an allowance, so that a small workbook of
    // repeated texts still reads, and never more than the ceiling.
    qint64 textBytesPerFileByte = 8;
    qint64 textBytesAllowance = 16LL * 1024 * 1024;
    qint64 maxTextBytes = 256LL * 1024 * 1024;
    qint64 textBytesFor(qint64 fileBytes) const
    {
        return qMin(maxTextBytes, textBytesAllowance + textBytesPerFileByte * qMax<qint64>(fileBytes, 0));
    }

    // The address space of the .xls reader process: what it needs to run plus a few times the
    // file, for freexl keeps the whole workbook in memory, its texts as UTF-8 and a table of the
    // cells every sheet declares. A file that asks for more fails to read.
    qint64 xlsReaderBaseBytes = 64LL * 1024 * 1024;
    qint64 xlsReaderBytesPerFileByte = 16;
    qint64 xlsReaderAddressSpaceFor(qint64 fileBytes) const
    {
        return xlsReaderBaseBytes + xlsReaderBytesPerFileByte * qMax<qint64>(fileBytes, 0);
    }
};

}  // namespace platform
