#pragma once
// Builds UTF-8 from the characters of a BIFF8 string: UTF-16 units, or single bytes of the
// compressed form (the units 0 to 255). A surrogate pair split between two calls is joined; a
// surrogate without its partner becomes U+FFFD, as any reader of the text would show it.

#include "app/xlsreader/MallocArray.h"

#include <cstdint>

namespace xlsreader {

class Utf8Text {
public:
    void clear()
    {
        m_bytes.clear();
        m_high = 0;
    }
    // count units of two little-endian bytes each; false when out of memory.
    bool appendWide(const unsigned char* bytes, std::size_t count)
    {
        if (!m_bytes.reserve(m_bytes.size() + count * 3 + 4))
            return false;
        for (std::size_t i = 0; i < count; ++i)
            unit(std::uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8));
        return true;
    }
    bool appendCompressed(const unsigned char* bytes, std::size_t count)
    {
        if (!m_bytes.reserve(m_bytes.size() + count * 2 + 4))
            return false;
        for (std::size_t i = 0; i < count; ++i)
            unit(bytes[i]);
        return true;
    }
    // Ends the text: a high surrogate still waiting becomes U+FFFD.
    bool finish()
    {
        if (!m_bytes.reserve(m_bytes.size() + 3))
            return false;
        if (m_high)
            point(0xFFFD);
        m_high = 0;
        return true;
    }
    const char* data() const { return m_bytes.data(); }
    std::size_t size() const { return m_bytes.size(); }

private:
    // Room for three bytes more than this unit writes is reserved by the callers (a pending high
    // surrogate turned into U+FFFD before the unit).
    void unit(std::uint16_t u)
    {
        const bool high = u >= 0xD800 && u <= 0xDBFF;
        const bool low = u >= 0xDC00 && u <= 0xDFFF;
        if (m_high) {
            if (low) {
                point(0x10000 + ((std::uint32_t(m_high) - 0xD800) << 10) + (u - 0xDC00));
                m_high = 0;
                return;
            }
            point(0xFFFD);
            m_high = 0;
        }
        if (high)
            m_high = u;
        else
            point(low ? 0xFFFD : u);
    }
    void point(std::uint32_t c)
    {
        if (c < 0x80) {
            m_bytes.pushReserved(char(c));
        } else if (c < 0x800) {
            m_bytes.pushReserved(char(0xC0 | c >> 6));
            m_bytes.pushReserved(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            m_bytes.pushReserved(char(0xE0 | c >> 12));
            m_bytes.pushReserved(char(0x80 | (c >> 6 & 0x3F)));
            m_bytes.pushReserved(char(0x80 | (c & 0x3F)));
        } else {
            m_bytes.pushReserved(char(0xF0 | c >> 18));
            m_bytes.pushReserved(char(0x80 | (c >> 12 & 0x3F)));
            m_bytes.pushReserved(char(0x80 | (c >> 6 & 0x3F)));
            m_bytes.pushReserved(char(0x80 | (c & 0x3F)));
        }
    }

    MallocArray<char> m_bytes;
    std::uint16_t m_high = 0;
};

}  // namespace xlsreader
