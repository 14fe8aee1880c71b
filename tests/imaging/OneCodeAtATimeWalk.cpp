#include "OneCodeAtATimeWalk.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr uchar kStartOfImage = 0xD8;
constexpr uchar kEndOfImage = 0xD9;
constexpr uchar kBaselineFrame = 0xC0;
constexpr uchar kExtendedFrame = 0xC1;
constexpr uchar kHuffmanTables = 0xC4;
constexpr uchar kStartOfScan = 0xDA;
constexpr uchar kRestartInterval = 0xDD;
constexpr uchar kFirstRestart = 0xD0;

bool IsRestart(uchar code)
{
    return code >= kFirstRestart && code <= kFirstRestart + 7;
}

// A Huffman table as libjpeg reads one: canonical codes of 1 to 16 bits, the symbols in order of
// their codes. The walk needs no coefficient, only how far each code takes it: so a code is
// looked up, from the top bits of a window, as its length together with the extra bits its symbol
// says follow it, and how many coefficients it covers.
class HuffmanTable {
public:
    // What one code does in a block: the bits it takes with its extra bits, and how far it moves
    // the coefficient index (0 for the end of the block).
    struct Step {
        int bits = 0;
        int advance = 0;
    };

    // False where libjpeg refuses the table: more symbols than codes fit, or more than 256; or,
    // for a DC table, a symbol above 15.
    bool Build(const uchar* counts, const uchar* symbols, bool dc)
    {
        int total = 0;
        for (int length = 1; length <= 16; ++length)
            total += counts[length - 1];
        if (total > 256)
            return false;
        if (dc && std::any_of(symbols, symbols + total, [](uchar symbol) { return symbol > 15; }))
            return false;
        m_lookup.fill(0);
        m_codes.fill({});
        int code = 0;
        int index = 0;
        for (int length = 1; length <= 16; ++length) {
            const int count = counts[length - 1];
            // No code may be all ones (nor so, longer than its length).
            if (code + count >= (1 << length))
                return false;
            m_valueOffset[length] = index - code;
            m_maxCode[length] = count ? code + count - 1 : -1;
            for (int i = 0; i < count; ++i, ++code, ++index) {
                m_steps[size_t(index)] = StepOf(symbols[index], length, dc);
                Code& known = m_codes[symbols[index]];
                if (!known.length)
                    known = {code, length};
                if (length > kLookBits)
                    continue;
                const int shift = kLookBits - length;
                const uint16_t entry = Packed(m_steps[size_t(index)]);
                for (int fill = 0; fill < (1 << shift); ++fill)
                    m_lookup[size_t((code << shift) | fill)] = entry;
            }
            code <<= 1;
        }
        defined = true;
        return true;
    }

    // The step of the code that begins the window (bits from the top); false for bits that begin
    // no code (libjpeg fakes a zero there, with a warning or without).
    bool Decode(uint64_t window, Step& step) const
    {
        const uint16_t entry = m_lookup[size_t(window >> (64 - kLookBits))];
        if (entry) {
            step = {entry >> 8, entry & 0xFF};
            return true;
        }
        for (int l = kLookBits + 1; l <= 16; ++l) {
            const int code = int(window >> (64 - l));
            if (code <= m_maxCode[l]) {
                step = m_steps[size_t((code + m_valueOffset[l]) & 0xFF)];
                return true;
            }
        }
        return false;
    }

    // A symbol's code, as the coder writes it; length 0 where the table has none.
    struct Code {
        int bits = 0;
        int length = 0;
    };
    Code CodeOf(uchar symbol) const { return m_codes[symbol]; }

    bool defined = false;

private:
    static constexpr int kLookBits = 11;
    static constexpr int kEndOfBlock = 0;

    // libjpeg's loop over a block's AC coefficients moves one on after each code: a coefficient
    // after a run of zeros moves 1 + run, sixteen zeros 16; any other code of no size ends the
    // block. A DC code is followed by its size in bits.
    static Step StepOf(uchar symbol, int length, bool dc)
    {
        const int size = symbol & 15, run = symbol >> 4;
        if (dc)
            return {length + symbol, 1};
        if (size)
            return {length + size, 1 + run};
        return {length, run == 15 ? 16 : kEndOfBlock};
    }
    static uint16_t Packed(Step step) { return uint16_t((step.bits << 8) | step.advance); }

    std::array<uint16_t, 1 << kLookBits> m_lookup{};  // a Packed step; 0 for longer codes
    std::array<int, 17> m_maxCode{};
    std::array<int, 17> m_valueOffset{};
    std::array<Step, 256> m_steps{};
    std::array<Code, 256> m_codes{};
};

// Writes coded bits as a JPEG coder does: from the top of each byte, a 0xFF byte followed by a
// stuffed 0x00, the last byte padded with ones.
class CodeWriter {
public:
    explicit CodeWriter(std::vector<uchar>& out) : m_out(out) {}

    void Put(HuffmanTable::Code code)
    {
        m_bits = (m_bits << code.length) | uint64_t(code.bits);
        m_count += code.length;
        while (m_count >= 8) {
            m_count -= 8;
            const uchar byte = uchar(m_bits >> m_count);
            m_out.push_back(byte);
            if (byte == 0xFF)
                m_out.push_back(0x00);
        }
    }
    void PadWithOnes()
    {
        if (m_count)
            Put({(1 << (8 - m_count)) - 1, 8 - m_count});
    }

private:
    std::vector<uchar>& m_out;
    uint64_t m_bits = 0;
    int m_count = 0;
};

// The coded bytes of one segment as the decoder reads them (a run of 0xFF then 0x00 is one byte
// 0xFF; 0xFF fill before the marker is none), unstuffed a piece at a time into a buffer of fixed
// size, followed by zeros as libjpeg reads past a segment's end.
class CodedBytes {
public:
    // Enough room for the longest MCU (ten blocks, each a code and its extra bits for each
    // coefficient) past where a piece is refilled, and for a window read there.
    static constexpr size_t kLongestMcu = 10 * 64 * 32 / 8;

    CodedBytes() : m_buffer(kPiece + kLongestMcu + 16) {}

    void Start(const uchar* begin, const uchar* end)
    {
        m_raw = begin;
        m_rawEnd = end;
        m_filled = 0;
        m_dropped = 0;
        TopUp();
    }

    const uchar* Front() const { return m_buffer.data(); }
    // Moves the bytes from next on to the buffer's front and refills behind them, once next has
    // gone far enough that an MCU might run past what the buffer holds; next as it is then.
    const uchar* Refilled(const uchar* next)
    {
        const size_t offset = size_t(next - m_buffer.data());
        if (offset < kPiece - kLongestMcu || m_raw == m_rawEnd)
            return next;
        std::memmove(m_buffer.data(), next, m_filled - offset);
        m_filled -= offset;
        m_dropped += offset;
        TopUp();
        return m_buffer.data();
    }
    // How many bytes lie before next since the segment began.
    uint64_t Consumed(const uchar* next) const { return m_dropped + uint64_t(next - m_buffer.data()); }

    // How many coded bytes [begin, end) holds.
    static uint64_t Count(const uchar* begin, const uchar* end)
    {
        uint64_t count = 0;
        while (begin < end) {
            const auto* mark = static_cast<const uchar*>(std::memchr(begin, 0xFF, size_t(end - begin)));
            if (!mark)
                return count + uint64_t(end - begin);
            count += uint64_t(mark - begin);
            begin = mark;
            while (begin < end && *begin == 0xFF)
                ++begin;
            if (begin < end) {  // the 0x00 of a stuffed byte
                ++count;
                ++begin;
            }
        }
        return count;
    }

private:
    static constexpr size_t kPiece = 64 * 1024;

    void TopUp()
    {
        uchar* buffer = m_buffer.data();
        while (m_filled < kPiece && m_raw < m_rawEnd) {
            const size_t room = std::min(kPiece - m_filled, size_t(m_rawEnd - m_raw));
            const auto* mark = static_cast<const uchar*>(std::memchr(m_raw, 0xFF, room));
            const size_t plain = mark ? size_t(mark - m_raw) : room;
            std::memcpy(buffer + m_filled, m_raw, plain);
            m_filled += plain;
            m_raw += plain;
            if (!mark)
                continue;
            while (m_raw < m_rawEnd && *m_raw == 0xFF)
                ++m_raw;
            if (m_raw < m_rawEnd) {  // the 0x00 of a stuffed byte
                buffer[m_filled++] = 0xFF;
                ++m_raw;
            }
        }
        std::memset(buffer + m_filled, 0, m_buffer.size() - m_filled);
    }

    std::vector<uchar> m_buffer;
    size_t m_filled = 0;
    uint64_t m_dropped = 0;
    const uchar* m_raw = nullptr;
    const uchar* m_rawEnd = nullptr;
};

struct FrameComponent {
    int id = 0;
    int horizontal = 1;
    int vertical = 1;
};

// Bytes of the file read without running past their end.
class Reader {
public:
    Reader(const uchar* data, size_t size) : m_data(data), m_size(size) {}
    bool has(size_t at, size_t count) const { return at <= m_size && count <= m_size - at; }
    uchar u8(size_t at) const { return m_data[at]; }
    int u16(size_t at) const { return (m_data[at] << 8) | m_data[at + 1]; }
    const uchar* at(size_t offset) const { return m_data + offset; }
    size_t size() const { return m_size; }

private:
    const uchar* m_data;
    size_t m_size;
};

using Verdict = OneCodeAtATimeWalk::Verdict;

class Walker {
public:
    Walker(const uchar* data, size_t size, std::stop_token stop) : m_file(data, size), m_stop(std::move(stop)) {}

    // The file with each segment's coded data replaced by blocks of zeros coded with the scan's
    // own tables, once Run found every segment ending on its last coded byte; empty where one did
    // not, where a table has no code for a zero block, or where the copy would grow past a bound.
    std::vector<uchar> Blanked() const
    {
        std::vector<uchar> blanked;
        if (!m_blankable)
            return blanked;
        uint64_t bits = 0;
        for (const Segment& segment : m_segments)
            bits += uint64_t(segment.mcus) * uint64_t(m_zeroMcus[segment.scan].bits);
        // Stuffed bytes come on top: at most one in two.
        if (bits / 8 * 2 > kMostBlankedBytes + uint64_t(m_file.size()))
            return blanked;
        blanked.reserve(size_t(bits / 8 * 2 + m_file.size()));
        size_t copied = 0;
        for (const Segment& segment : m_segments) {
            blanked.insert(blanked.end(), m_file.at(copied), m_file.at(segment.begin));
            CodeWriter writer(blanked);
            const ZeroMcu& zero = m_zeroMcus[segment.scan];
            for (qint64 mcu = 0; mcu < segment.mcus; ++mcu)
                for (const HuffmanTable::Code& code : zero.codes)
                    writer.Put(code);
            writer.PadWithOnes();
            copied = segment.end;
        }
        blanked.insert(blanked.end(), m_file.at(copied), m_file.at(m_file.size()));
        return blanked;
    }

    Verdict Run()
    {
        if (!m_file.has(0, 2) || m_file.u8(0) != 0xFF || m_file.u8(1) != kStartOfImage)
            return Verdict::Undecided;
        size_t next = 2;
        bool scanned = false;
        for (;;) {
            if (!m_file.has(next, 2) || m_file.u8(next) != 0xFF)
                return scanned && next >= m_file.size() ? Verdict::EveryLastByteNeeded : Verdict::Undecided;
            const uchar code = m_file.u8(next + 1);
            if (code == 0xFF) {
                ++next;
                continue;
            }
            if (code == kEndOfImage)
                return scanned ? Verdict::EveryLastByteNeeded : Verdict::Undecided;
            if (IsRestart(code) || code == 0x01 || !m_file.has(next + 2, 2))
                return Verdict::Undecided;
            const size_t length = size_t(m_file.u16(next + 2));
            const size_t body = next + 4;
            if (length < 2 || !m_file.has(next + 2, length))
                return Verdict::Undecided;
            const size_t after = next + 2 + length;
            bool read = true;
            if (code == kBaselineFrame || code == kExtendedFrame)
                read = ReadFrame(body, length - 2);
            else if (code >= 0xC2 && code <= 0xCF && code != kHuffmanTables)
                read = false;  // progressive, lossless, arithmetic or hierarchical coding
            else if (code == kHuffmanTables)
                read = ReadTables(body, length - 2);
            else if (code == kRestartInterval && (read = length == 4))
                m_restartInterval = m_file.u16(body);
            if (!read)
                return Verdict::Undecided;
            if (code != kStartOfScan) {
                next = after;
                continue;
            }
            size_t scanEnd = 0;
            const Verdict scan = WalkScan(body, length - 2, after, scanEnd);
            if (scan != Verdict::EveryLastByteNeeded)
                return scan;
            scanned = true;
            next = scanEnd;
        }
    }

private:
    static constexpr int kMaxBlocksInMcu = 10;
    // A blanked copy may outgrow its file (a zero block's codes may be longer than the codes the
    // file uses), by no more than this.
    static constexpr uint64_t kMostBlankedBytes = 4 * 1024 * 1024;

    struct Segment {
        size_t begin = 0;  // the coded data's first byte
        size_t end = 0;    // the marker's last 0xFF, or the file's end
        qint64 mcus = 0;
        size_t scan = 0;
    };
    // The codes of an MCU of blocks of zeros: for each block, a DC difference of 0, then the end
    // of the block.
    struct ZeroMcu {
        std::vector<HuffmanTable::Code> codes;
        int bits = 0;
    };

    bool ReadFrame(size_t at, size_t length)
    {
        if (m_framed || length < 6)
            return false;
        m_framed = true;
        const int precision = m_file.u8(at);
        m_height = m_file.u16(at + 1);
        m_width = m_file.u16(at + 3);
        const int count = m_file.u8(at + 5);
        if (precision != 8 || m_height <= 0 || m_width <= 0 || count < 1 || count > 4 || length < size_t(6 + 3 * count))
            return false;
        for (int i = 0; i < count; ++i) {
            const size_t entry = at + 6 + 3 * size_t(i);
            FrameComponent component{m_file.u8(entry), m_file.u8(entry + 1) >> 4, m_file.u8(entry + 1) & 15};
            if (component.horizontal < 1 || component.horizontal > 4 || component.vertical < 1 || component.vertical > 4)
                return false;
            m_components.push_back(component);
            m_maxHorizontal = std::max(m_maxHorizontal, component.horizontal);
            m_maxVertical = std::max(m_maxVertical, component.vertical);
        }
        return true;
    }

    bool ReadTables(size_t at, size_t length)
    {
        const size_t end = at + length;
        while (at < end) {
            if (end - at < 17)
                return false;
            const int kind = m_file.u8(at) >> 4;
            const int slot = m_file.u8(at) & 15;
            int total = 0;
            for (int i = 0; i < 16; ++i)
                total += m_file.u8(at + 1 + size_t(i));
            if (kind > 1 || slot > 3 || size_t(total) > end - at - 17)
                return false;
            HuffmanTable& table = kind == 0 ? m_dcTables[size_t(slot)] : m_acTables[size_t(slot)];
            if (!table.Build(m_file.at(at + 1), m_file.at(at + 17), kind == 0))
                return false;
            at += 17 + size_t(total);
        }
        return true;
    }

    static int RoundUpDivide(int value, int divisor) { return (value + divisor - 1) / divisor; }

    // The scan whose header is at [at, at + length) and whose coded data begin at data; scanEnd
    // is given where the marker that ends them begins.
    Verdict WalkScan(size_t at, size_t length, size_t data, size_t& scanEnd)
    {
        if (!m_framed || length < 1)
            return Verdict::Undecided;
        const int count = m_file.u8(at);
        if (count < 1 || count > 4 || length != size_t(4 + 2 * count))
            return Verdict::Undecided;
        const size_t spectral = at + 1 + 2 * size_t(count);
        if (m_file.u8(spectral) != 0 || m_file.u8(spectral + 1) != 63 || m_file.u8(spectral + 2) != 0)
            return Verdict::Undecided;
        // Which tables decode each block of an MCU, in the decoder's order.
        std::vector<std::pair<const HuffmanTable*, const HuffmanTable*>> blocks;
        std::vector<int> seen;
        ZeroMcu zero;
        int mcusPerRow = 0, mcuRows = 0;
        for (int i = 0; i < count; ++i) {
            const int id = m_file.u8(at + 1 + 2 * size_t(i));
            const int tables = m_file.u8(at + 2 + 2 * size_t(i));
            const auto component = std::find_if(m_components.begin(), m_components.end(), [id](const FrameComponent& c) { return c.id == id; });
            if (component == m_components.end() || std::find(seen.begin(), seen.end(), id) != seen.end())
                return Verdict::Undecided;
            seen.push_back(id);
            const size_t dc = size_t(tables >> 4), ac = size_t(tables & 15);
            if (dc > 3 || ac > 3 || !m_dcTables[dc].defined || !m_acTables[ac].defined)
                return Verdict::Undecided;
            const int perMcu = count == 1 ? 1 : component->horizontal * component->vertical;
            for (int b = 0; b < perMcu; ++b)
                blocks.push_back({&m_dcTables[dc], &m_acTables[ac]});
            const HuffmanTable::Code noDifference = m_dcTables[dc].CodeOf(0x00), endOfBlock = m_acTables[ac].CodeOf(0x00);
            m_blankable = m_blankable && noDifference.length > 0 && endOfBlock.length > 0;
            for (int b = 0; b < perMcu; ++b) {
                zero.codes.insert(zero.codes.end(), {noDifference, endOfBlock});
                zero.bits += noDifference.length + endOfBlock.length;
            }
            if (count == 1) {
                mcusPerRow = RoundUpDivide(m_width * component->horizontal, m_maxHorizontal * 8);
                mcuRows = RoundUpDivide(m_height * component->vertical, m_maxVertical * 8);
            }
        }
        if (blocks.size() > size_t(kMaxBlocksInMcu))
            return Verdict::Undecided;
        m_zeroMcus.push_back(std::move(zero));
        if (count > 1) {
            mcusPerRow = RoundUpDivide(m_width, m_maxHorizontal * 8);
            mcuRows = RoundUpDivide(m_height, m_maxVertical * 8);
        }
        const qint64 mcus = qint64(mcusPerRow) * mcuRows;
        const qint64 perSegment = m_restartInterval > 0 ? m_restartInterval : mcus;
        qint64 left = mcus;
        size_t begin = data;
        for (int restart = 0;; ++restart) {
            size_t end = 0;  // where the marker after the segment begins (its last 0xFF)
            uchar marker = 0;
            if (!FindSegmentEnd(begin, end, marker))
                return Verdict::Undecided;
            const qint64 segmentMcus = std::min(perSegment, left);
            // A marker out of turn after the segment: undecided before its codes are walked.
            if (segmentMcus == left ? IsRestart(marker) : m_restartInterval == 0 || marker != kFirstRestart + (restart & 7))
                return Verdict::Undecided;
            bool endsOnLastByte = false;
            const Verdict segment = WalkSegment(begin, end, segmentMcus, blocks, endsOnLastByte);
            if (segment != Verdict::EveryLastByteNeeded)
                return segment;
            m_blankable = m_blankable && endsOnLastByte;
            m_segments.push_back({begin, end, segmentMcus, m_zeroMcus.size() - 1});
            left -= segmentMcus;
            if (left == 0) {
                scanEnd = end;
                return Verdict::EveryLastByteNeeded;
            }
            begin = end + 2;
        }
    }

    // The end of the coded data from begin: the last 0xFF of the first marker that is no stuffed
    // byte (0xFF 0x00, after any 0xFF fill); the file's end when none. marker is its code, 0 at the
    // file's end. False when a marker begins the data.
    bool FindSegmentEnd(size_t begin, size_t& end, uchar& marker) const
    {
        const uchar* data = m_file.at(0);
        const size_t size = m_file.size();
        for (size_t at = begin; at < size;) {
            const void* found = std::memchr(data + at, 0xFF, size - at);
            if (!found)
                break;
            at = size_t(static_cast<const uchar*>(found) - data);
            size_t code = at + 1;
            while (code < size && data[code] == 0xFF)
                ++code;
            if (code >= size)
                break;
            if (data[code] != 0x00) {
                if (at == begin)
                    return false;
                end = code - 1;
                marker = data[code];
                return true;
            }
            at = code + 1;
        }
        end = size;
        marker = 0;
        return end > begin;
    }

    // endsOnLastByte: the segment's very last coded byte was needed (no byte of 0x00 after it
    // was left over): libjpeg's decode then ends the segment with no whole byte unread.
    Verdict WalkSegment(size_t begin, size_t end, qint64 mcus,
                        const std::vector<std::pair<const HuffmanTable*, const HuffmanTable*>>& blocks, bool& endsOnLastByte)
    {
        const uchar* data = m_file.at(0);
        size_t last = end;
        while (last > begin && (data[last - 1] == 0x00 || data[last - 1] == 0xFF))
            --last;
        if (last == begin)
            return Verdict::Undecided;
        const uint64_t bitsBeforeLastByte = CodedBytes::Count(data + begin, data + last - 1) * 8;
        const uint64_t bits = bitsBeforeLastByte + CodedBytes::Count(data + last - 1, data + end) * 8;
        m_coded.Start(data + begin, data + end);
        // The window holds the next bits from its top, at least 56 after each refill.
        const uchar* next = m_coded.Front();
        uint64_t window = 0;
        int held = 0;
        const auto refill = [&] {
            uint64_t word;
            std::memcpy(&word, next, sizeof word);
            window |= __builtin_bswap64(word) >> held;
            next += (63 - held) >> 3;
            held |= 56;
        };
        const auto take = [&](int count) {
            window <<= count;
            held -= count;
        };
        for (qint64 mcu = 0; mcu < mcus; ++mcu) {
            if ((mcu & 1023) == 0 && m_stop.stop_requested())
                return Verdict::Undecided;
            for (const auto& [dc, ac] : blocks) {
                HuffmanTable::Step step;
                refill();
                if (!dc->Decode(window, step))
                    return Verdict::Undecided;
                take(step.bits);
                for (int k = 1; k < 64; k += step.advance) {
                    refill();
                    if (!ac->Decode(window, step))
                        return Verdict::Undecided;
                    take(step.bits);
                    if (step.advance == 0)
                        break;
                }
            }
            if (m_coded.Consumed(next) * 8 - uint64_t(held) > bits)
                return Verdict::Undecided;  // ran short: the decoder says so itself
            // The window's bits stay where they are: only the bytes after them move.
            next = m_coded.Refilled(next);
        }
        const uint64_t used = m_coded.Consumed(next) * 8 - uint64_t(held);
        endsOnLastByte = used + 8 > bits;
        return used > bitsBeforeLastByte ? Verdict::EveryLastByteNeeded : Verdict::CodedDataUnused;
    }

    Reader m_file;
    std::stop_token m_stop;
    bool m_framed = false;
    int m_width = 0, m_height = 0;
    int m_maxHorizontal = 1, m_maxVertical = 1;
    std::vector<FrameComponent> m_components;
    std::array<HuffmanTable, 4> m_dcTables;
    std::array<HuffmanTable, 4> m_acTables;
    int m_restartInterval = 0;
    CodedBytes m_coded;
    bool m_blankable = true;
    std::vector<Segment> m_segments;
    std::vector<ZeroMcu> m_zeroMcus;  // one for each scan
};

}  // namespace

OneCodeAtATimeWalk::Verdict OneCodeAtATimeWalk::Walk(const uchar* data, size_t size, std::stop_token stop)
{
    Walker walker(data, size, std::move(stop));
    return walker.Run();
}

OneCodeAtATimeWalk::Verdict OneCodeAtATimeWalk::WalkAndBlank(const uchar* data, size_t size, std::vector<uchar>& blanked,
                                                                    std::stop_token stop)
{
    Walker walker(data, size, std::move(stop));
    const Verdict verdict = walker.Run();
    blanked = verdict == Verdict::EveryLastByteNeeded ? walker.Blanked() : std::vector<uchar>();
    return verdict;
}
