#pragma once
// Reads the data of a BIFF8 record and of the CONTINUE records after it as one run of bytes. A
// string's characters split between two records are the exception the format makes: the part in
// the next record starts with the string's flag byte again (compressed or UTF-16 may change
// there), while every other field (a string's header, its rich-text runs and phonetic block)
// just runs on. Every read is checked against the stream; none reads past it.

#include "app/xlsreader/Utf8Text.h"

#include <cstddef>
#include <cstdint>

namespace xlsreader {

std::uint16_t ReadU16(const unsigned char* p);
std::uint32_t ReadU32(const unsigned char* p);

// One record of the stream: its type and data, and where the next one begins.
struct BiffRecord {
    std::uint16_t type = 0;
    const unsigned char* data = nullptr;
    std::uint16_t size = 0;
    std::size_t next = 0;
};

// The record at offset; false when the stream ends before its header or data do.
bool BiffRecordAt(const unsigned char* stream, std::size_t streamSize, std::size_t offset, BiffRecord& record);

class BiffRecordReader {
public:
    // Where a reader stands, to come back to (offsets in the stream).
    struct Position {
        std::uint32_t at = 0;
        std::uint32_t end = 0;
        std::uint32_t nextRecord = 0;
    };

    // Reads the data of record, which lies in stream.
    BiffRecordReader(const unsigned char* stream, std::size_t streamSize, const BiffRecord& record);
    BiffRecordReader(const unsigned char* stream, std::size_t streamSize, Position position);

    Position position() const;
    // Whether every byte of the record and its CONTINUE records was read.
    bool atEnd();

    // Each false when the bytes end first.
    bool u8(std::uint8_t& value);
    bool u16(std::uint16_t& value);
    bool u32(std::uint32_t& value);
    bool skip(std::uint32_t bytes);

    // The characters of a string whose flag byte said wide (UTF-16) or not, appended to text
    // when given, else skipped. False when they run past the records, or with outOfMemory set.
    bool characters(std::uint32_t count, bool wide, Utf8Text* text, bool& outOfMemory);

    // A string with a 16-bit (or 8-bit) character count and a flag byte, then its characters,
    // its rich-text runs and phonetic block (left out of the text).
    bool string(bool shortCount, Utf8Text* text, bool& outOfMemory);

private:
    // Moves to the data of the next CONTINUE record; false when the next record is no CONTINUE.
    bool nextContinue();

    const unsigned char* m_stream;
    std::size_t m_streamSize;
    const unsigned char* m_at;
    const unsigned char* m_end;
    std::size_t m_nextRecord;
};

}  // namespace xlsreader
