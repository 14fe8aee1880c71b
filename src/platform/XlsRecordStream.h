#pragma once
// The records the .xls reader process writes to its standard output, in the byte order of this
// machine: an info record (date mode, sheet name), one cell record per non-empty value in row
// order, then an end record; or a failure record with its reason instead. Texts are a 32-bit
// length and UTF-8 bytes. Cell record: row (32 bit), column (16 bit), freexl type (8 bit), then a
// 64-bit integer, a double or a text by that type.

namespace platform::xlsrecords {

enum Tag : unsigned char { kInfo = 1, kCell = 2, kEnd = 3, kFailure = 4 };

// BIFF8 limits; a DIMENSIONS record claiming more is not a sheet we can have written.
constexpr unsigned kMaxRows = 65536;
constexpr unsigned kMaxColumns = 256;

}  // namespace platform::xlsrecords
