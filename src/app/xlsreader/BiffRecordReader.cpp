#include "app/xlsreader/BiffRecordReader.h"

namespace xlsreader {
namespace {
constexpr std::uint16_t kContinue = 0x003C;
}

std::uint16_t ReadU16(const unsigned char* p)
{
    return std::uint16_t(p[0] | p[1] << 8);
}

std::uint32_t ReadU32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

bool BiffRecordAt(const unsigned char* stream, std::size_t streamSize, std::size_t offset, BiffRecord& record)
{
    if (offset > streamSize || streamSize - offset < 4)
        return false;
    const std::uint16_t size = ReadU16(stream + offset + 2);
    if (streamSize - offset - 4 < size)
        return false;
    record.type = ReadU16(stream + offset);
    record.size = size;
    record.data = stream + offset + 4;
    record.next = offset + 4 + size;
    return true;
}

BiffRecordReader::BiffRecordReader(const unsigned char* stream, std::size_t streamSize, const BiffRecord& record)
    : m_stream(stream), m_streamSize(streamSize), m_at(record.data), m_end(record.data + record.size), m_nextRecord(record.next)
{
}

BiffRecordReader::BiffRecordReader(const unsigned char* stream, std::size_t streamSize, Position position)
    : m_stream(stream), m_streamSize(streamSize), m_at(stream + position.at), m_end(stream + position.end),
      m_nextRecord(position.nextRecord)
{
}

BiffRecordReader::Position BiffRecordReader::position() const
{
    return Position{std::uint32_t(m_at - m_stream), std::uint32_t(m_end - m_stream), std::uint32_t(m_nextRecord)};
}

bool BiffRecordReader::nextContinue()
{
    BiffRecord record;
    if (!BiffRecordAt(m_stream, m_streamSize, m_nextRecord, record) || record.type != kContinue)
        return false;
    m_at = record.data;
    m_end = record.data + record.size;
    m_nextRecord = record.next;
    return true;
}

bool BiffRecordReader::atEnd()
{
    while (m_at == m_end) {
        if (!nextContinue())
            return true;
    }
    return false;
}

bool BiffRecordReader::skip(std::uint32_t bytes)
{
    while (bytes > 0) {
        if (m_at == m_end && !nextContinue())
            return false;
        const std::size_t here = std::size_t(m_end - m_at);
        const std::size_t part = bytes < here ? bytes : here;
        m_at += part;
        bytes -= std::uint32_t(part);
    }
    return true;
}

bool BiffRecordReader::u8(std::uint8_t& value)
{
    while (m_at == m_end) {
        if (!nextContinue())
            return false;
    }
    value = *m_at++;
    return true;
}

bool BiffRecordReader::u16(std::uint16_t& value)
{
    std::uint8_t low = 0, high = 0;
    if (!u8(low) || !u8(high))
        return false;
    value = std::uint16_t(low | high << 8);
    return true;
}

bool BiffRecordReader::u32(std::uint32_t& value)
{
    std::uint16_t low = 0, high = 0;
    if (!u16(low) || !u16(high))
        return false;
    value = low | std::uint32_t(high) << 16;
    return true;
}

bool BiffRecordReader::characters(std::uint32_t count, bool wide, Utf8Text* text, bool& outOfMemory)
{
    outOfMemory = false;
    while (count > 0) {
        if (m_at == m_end) {
            // The characters go on in the next CONTINUE record, behind a flag byte of their own.
            do {
                if (!nextContinue())
                    return false;
            } while (m_at == m_end);
            wide = (*m_at++ & 0x01) != 0;
            continue;
        }
        const std::size_t here = std::size_t(m_end - m_at) / (wide ? 2 : 1);
        if (here == 0)
            return false;  // half a UTF-16 unit before the record ends
        const std::uint32_t part = count < here ? count : std::uint32_t(here);
        if (text && !(wide ? text->appendWide(m_at, part) : text->appendCompressed(m_at, part))) {
            outOfMemory = true;
            return false;
        }
        m_at += std::size_t(part) * (wide ? 2 : 1);
        count -= part;
    }
    return true;
}

bool BiffRecordReader::string(bool shortCount, Utf8Text* text, bool& outOfMemory)
{
    outOfMemory = false;
    std::uint16_t count = 0;
    std::uint8_t flags = 0;
    if (shortCount) {
        std::uint8_t shortValue = 0;
        if (!u8(shortValue))
            return false;
        count = shortValue;
    } else if (!u16(count)) {
        return false;
    }
    if (!u8(flags))
        return false;
    std::uint16_t runs = 0;
    std::uint32_t phonetic = 0;
    if ((flags & 0x08) && !u16(runs))
        return false;
    if ((flags & 0x04) && !u32(phonetic))
        return false;
    if (text)
        text->clear();
    if (!characters(count, (flags & 0x01) != 0, text, outOfMemory))
        return false;
    if (text && !text->finish()) {
        outOfMemory = true;
        return false;
    }
    return skip(std::uint32_t(runs) * 4) && skip(phonetic);
}

}  // namespace xlsreader
