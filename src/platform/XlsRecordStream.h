#pragma once
// The records the .xls reader process writes to its standard output, in the byte order of this
// machine. Texts are a 32-bit length and UTF-8 bytes; rows are 32-bit, columns 16-bit.
//
//   info         date mode (8 bit: 1 for the 1904 system), sheet name (text), how many rows
//                hold values (32 bit) and how many non-empty cells follow (64 bit)
//   row          row; the cells after it are in that row
//   number       column, double (freexl's integers and doubles alike)
//   text         column, text (a cell's own text, not of the shared-string table)
//   shared text  column, text: a text of the workbook's shared-string table met for the first
//                time; it takes the next shared index (0, 1, ...)
//   shared       column, shared index (32 bit): that text again
//   date         column, freexl type (date, date and time, time), its text as freexl wrote it
//   end          after the last cell
//   failure      kind (8 bit, FailureKind), reason (text), instead of the rest
//
// The info record comes first, then one row record per row that holds values in ascending order
// with its cells in ascending columns, then the end record; or a failure record at any point.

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
    kDate = 10,
};

// What kind of failure ended the read, so the program can tell the user in his words.
enum FailureKind : unsigned char {
    kDamaged = 1,       // cut short, malformed, or a reader fault
    kTooLarge = 2,      // more cells, or more memory, than the read may take
    kNotAWorkbook = 3,  // no Office file at all
    kUnsupported = 4,   // an Office file freexl does not read (encrypted, an old version)
};

// BIFF8 limits; a DIMENSIONS record claiming more is not a sheet we can have written.
constexpr unsigned kMaxRows = 65536;
constexpr unsigned kMaxColumns = 256;

// A BIFF8 string holds at most 32767 UTF-16 units, under 100 KB as UTF-8; a longer text in the
// stream is a malformed record.
constexpr std::uint32_t kMaxTextBytes = 1u << 20;

}  // namespace platform::xlsrecords
