#pragma once
// The records the .xls reader process writes to its standard output, in the byte order of this
// machine. Texts are a 32-bit length and UTF-8 bytes; rows are 32-bit, columns 16-bit.
//
//   info         date mode (8 bit: 1 for the 1904 system), sheet name (text), how many rows
//                hold values (32 bit) and how many non-empty cells follow (64 bit)
//   format       number format id (16 bit), its code as the workbook states it (text)
//   row          row; the cells after it are in that row
//   formula      no fields: the next cell is the cached value of a formula
//   number       column, double, number format id (16 bit) of the cell
//   text         column, text (a cell's own text, not of the shared-string table)
//   shared text  column, text: a text of the workbook's shared-string table met for the first
//                time; it takes the next shared index (0, 1, ...)
//   shared       column, shared index (32 bit): that text again
//   boolean      column, value (8 bit: 0 or 1)
//   error        column, the workbook's error code (8 bit: 0x07 for #DIV/0! ...)
//   uncomputed   column: a formula whose result the workbook does not hold
//   written      column, text: the same, with the formula as its user wrote it (without "=")
//   error formula  column, the error code (8 bit), text: a formula whose result is that error,
//                as its user wrote it (without "="); a formula not rebuilt comes as an error
//   merge        first row, last row (32 bit), first column, last column (16 bit): a merged
//                area, after the row records of the sheet's cells
//   end          after the last cell
//   failure      kind (8 bit, FailureKind), reason (text), instead of the rest
//
// The info record comes first, then the format records of the formats the workbook spells out
// (ids of built-in formats it does not spell out have none), then one row record per run of
// cells of one row with its cells, then the end record; or a failure record at any point. Rows
// and cells come in the order of the file, as a rule ascending.

#include <cstdint>

namespace platform::xlsrecords {

enum Tag : unsigned char {
    kInfo = 1,
    kEnd = 3,
    kFailure = 4,
    kRow = 5,
    kNumber = 6,
    kText = 7,
    kSharedText = 8,
    kShared = 9,
    kFormat = 11,
    kFormula = 12,
    kBoolean = 13,
    kError = 14,
    kUncomputed = 15,
    kMerge = 16,
    kWrittenFormula = 17,
    kErrorFormula = 18,
};

// What kind of failure ended the read, so the program can tell the user in his words.
enum FailureKind : unsigned char {
    kDamaged = 1,       // cut short, malformed, or a reader fault
    kTooLarge = 2,      // more cells, or more memory, than the read may take
    kNotAWorkbook = 3,  // no Office file at all
    kUnsupported = 4,   // an Office file of a kind the reader does not read (encrypted, another Office file)
    kOldExcel = 5,      // a workbook of Excel 95 or older (BIFF5/7 and before), which spreadsheet programs open
};

// BIFF8 limits; a cell past them is not a sheet of the format.
constexpr unsigned kMaxRows = 65536;
constexpr unsigned kMaxColumns = 256;

// A BIFF8 string holds at most 65535 UTF-16 units, under 200 KB as UTF-8; a longer text in the
// stream is a malformed record.
constexpr std::uint32_t kMaxTextBytes = 1u << 20;

// Number formats one workbook may spell out; Excel itself keeps a few hundred at most.
constexpr std::uint32_t kMaxFormats = 4096;

}  // namespace platform::xlsrecords
