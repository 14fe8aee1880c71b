#pragma once
// Caps that keep a hostile or oversized workbook from exhausting memory or time.

#include <QtGlobal>

namespace platform {

struct SpreadsheetReadLimits {
    qint64 maxUncompressedBytes = 256LL * 1024 * 1024;  // all .xlsx members inflated together
    qint64 maxXlsFileBytes = 256LL * 1024 * 1024;       // the reader copies the workbook stream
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
    // file, for it keeps a copy of the workbook stream and, for every text of the string table,
    // where the text starts (16 bytes for one that takes 3 or more in the file, in an array that
    // grows by doubling). A file that asks for more fails to read.
    qint64 xlsReaderBaseBytes = 64LL * 1024 * 1024;
    qint64 xlsReaderBytesPerFileByte = 16;
    qint64 xlsReaderAddressSpaceFor(qint64 fileBytes) const
    {
        return xlsReaderBaseBytes + xlsReaderBytesPerFileByte * qMax<qint64>(fileBytes, 0);
    }
};

}  // namespace platform
