#include "imaging/SequentialHuffmanWalk.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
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
//
// Two lookups are indexed by the window's top kLookBits bits. The first gives the step of the one
// code that begins the index, where one that short does. The second, for AC codes, gives the
// step of as many codes as lie whole in the index, one after the other (each but the last with its
// extra bits; the last one's extra bits may lie past the index), up to an end of block: libjpeg
// reads them all only where the block goes on after each but the last, so the entry holds the
// coefficient index below which it does. Past that, or where no code that short begins the index
// (a longer code, or none), one code is decoded at a time, as libjpeg decodes it. The lookup of
// runs (and a BlockStart's, which begins with the DC code) costs about as much as walking some
// 16 KB of coded data: it is made only for a scan that has that much (until then its entries all
// say one code at a time), so that a file of many small tables or scans costs no more than
// libjpeg's own reading of it.
class HuffmanTable {
public:
    static constexpr int kLookBits = 12;
    // The most bits one code takes with its extra bits: sixteen and fifteen.
    static constexpr int kLongestStep = 31;
    // The most bits the codes of one lookup take: the index and the last code's extra bits.
    static constexpr int kLongestLookup = kLookBits + 15;
    // libjpeg's loop over a block's AC coefficients moves one on after each code: a coefficient
    // after a run of zeros moves 1 + run, sixteen zeros 16; any other code of no size ends the
    // block, which here moves past its last coefficient.
    static constexpr int kEndOfBlock = 64;

    // What codes do in a block: the bits they take with their extra bits, and how far they move
    // the coefficient index.
    struct Step {
        int bits = 0;
        int advance = 0;
    };

    // The codes that begin an index, taken together where the coefficient index is below limit;
    // limit is 0 where no code of at most kLookBits bits begins it, and before the lookup is made.
    struct Codes {
        uint8_t bits = 0;
        uint8_t advance = 0;
        uint8_t limit = 0;
        uint8_t unused = 0;  // four bytes an entry, a size an index is scaled to in an address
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
        m_first.fill({});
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
                const Step step = StepOf(symbols[index], length, dc);
                m_steps[size_t(index)] = step;
                Code& known = m_codes[symbols[index]];
                if (!known.length)
                    known = {code, length};
                if (length > kLookBits)
                    continue;
                const int shift = kLookBits - length;
                for (int fill = 0; fill < (1 << shift); ++fill)
                    m_first[size_t((code << shift) | fill)] = {uint8_t(step.bits), uint8_t(step.advance), uint8_t(length)};
            }
            code <<= 1;
        }
        m_runs.fill({});
        m_runsMade = false;
        return true;
    }

    // The codes that begin the window (bits from the top).
    Codes Look(uint64_t window) const { return m_runs[size_t(window >> (64 - kLookBits))]; }

    // Makes the AC lookup of runs of codes, from the lookup of first codes, where not made yet.
    void MakeRuns()
    {
        if (m_runsMade)
            return;
        m_runsMade = true;
        for (size_t index = 0; index < kLookups; ++index)
            m_runs[index] = m_first[index].bits ? RunAt(index, 0) : Codes{};
    }

    // The AC codes that lie whole in the index from its bit from on (those before are another
    // table's), taken from the coefficient index 1 on: bits counts the bits before them too.
    Codes RunAt(size_t index, int from) const
    {
        int bits = from, advance = 0, before = 0;
        // A code after those taken is read for some coefficient index (1 at least) only while
        // they moved it by at most 62: not past an end of block.
        while (advance <= 62 && bits < kLookBits) {
            const FirstCode next = m_first[(index << bits) & (kLookups - 1)];
            if (!next.bits || bits + next.length > kLookBits)
                break;
            before = advance;
            bits += next.bits;
            advance += next.advance;
        }
        return {uint8_t(bits), uint8_t(advance), uint8_t(64 - before)};
    }

    // The bits the code that begins the index takes with its extra bits; 0 where it is longer
    // than the index.
    int FirstBits(size_t index) const { return m_first[index].bits; }

    // The step of the one code that begins the window; false for bits that begin no code
    // (libjpeg fakes a zero there, with a warning or without).
    bool DecodeOne(uint64_t window, Step& step) const
    {
        const FirstCode first = m_first[size_t(window >> (64 - kLookBits))];
        if (first.bits) {
            step = {first.bits, first.advance};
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

private:
    static constexpr size_t kLookups = size_t(1) << kLookBits;

    // The step of the code that begins an index, and the code's own length; bits is 0 where the
    // code is longer than the index.
    struct FirstCode {
        uint8_t bits = 0;
        uint8_t advance = 0;
        uint8_t length = 0;
    };

    // A DC code is followed by its size in bits.
    static Step StepOf(uchar symbol, int length, bool dc)
    {
        const int size = symbol & 15, run = symbol >> 4;
        if (dc)
            return {length + symbol, 1};
        if (size)
            return {length + size, 1 + run};
        return {length, run == 15 ? 16 : kEndOfBlock};
    }

    std::array<FirstCode, kLookups> m_first{};
    std::array<Codes, kLookups> m_runs{};  // AC tables only
    bool m_runsMade = false;
    std::array<int, 17> m_maxCode{};
    std::array<int, 17> m_valueOffset{};
    std::array<Step, 256> m_steps{};
    std::array<Code, 256> m_codes{};
};

// The lookup of a block's first codes, for a DC table and an AC table: the DC code that begins
// the window's top kLookBits bits with its extra bits, and the AC codes after it that lie whole in
// them, as the AC table's lookup of runs takes them from the first coefficient on. Empty where the
// DC code is longer than the index.
class BlockStart {
public:
    BlockStart(const HuffmanTable& dc, const HuffmanTable& ac)
    {
        for (size_t index = 0; index < m_codes.size(); ++index) {
            const int dcBits = dc.FirstBits(index);
            if (!dcBits)
                m_codes[index] = {};
            else if (dcBits >= HuffmanTable::kLookBits)
                m_codes[index] = {uint8_t(dcBits), 0, 0};
            else
                m_codes[index] = ac.RunAt(index, dcBits);
        }
    }

    // Taken whole at a block's start: the coefficient index moves on from 1 by advance.
    HuffmanTable::Codes Look(uint64_t window) const { return m_codes[size_t(window >> (64 - HuffmanTable::kLookBits))]; }

private:
    std::array<HuffmanTable::Codes, size_t(1) << HuffmanTable::kLookBits> m_codes{};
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

// The coded data of MCUs of blocks of zeros, as a segment of a blanked copy holds them. Eight MCUs
// end on a byte's end, so the bytes repeat with a period of eight MCUs: that period, coded once,
// is copied, and the MCUs left over are coded after it.
class ZeroMcuCoder {
public:
    // codes: those of one MCU, in order.
    explicit ZeroMcuCoder(std::vector<HuffmanTable::Code> codes) : m_codes(std::move(codes))
    {
        for (const HuffmanTable::Code& code : m_codes)
            m_bits += code.length;
        // Enough MCUs that a copy of the period is worth its call.
        m_periodMcus = 8 * std::max(1, kPeriodBytes / std::max(1, m_bits));
        CodeWriter writer(m_period);
        for (int mcu = 0; mcu < m_periodMcus; ++mcu)
            for (const HuffmanTable::Code& code : m_codes)
                writer.Put(code);
    }

    int bits() const { return m_bits; }  // of one MCU

    // Appends the coded data of a segment of mcus MCUs, its last byte padded.
    void Append(std::vector<uchar>& out, qint64 mcus) const
    {
        for (; mcus >= m_periodMcus; mcus -= m_periodMcus)
            out.insert(out.end(), m_period.begin(), m_period.end());
        CodeWriter writer(out);
        for (; mcus > 0; --mcus)
            for (const HuffmanTable::Code& code : m_codes)
                writer.Put(code);
        writer.PadWithOnes();
    }

private:
    static constexpr int kPeriodBytes = 1024;

    std::vector<HuffmanTable::Code> m_codes;
    int m_bits = 0;
    int m_periodMcus = 8;
    std::vector<uchar> m_period;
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
        m_bitsKnown = kUnknown;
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

    // Whether more bits than the segment holds were read: those before next less the held ones.
    // Until the whole segment is in the buffer none can be (each MCU is walked from at least the
    // longest MCU before a piece's end), so the count is known only from then on.
    bool RanShort(const uchar* next, int held) const { return Consumed(next) * 8 - uint64_t(held) > m_bitsKnown; }

    // How many coded bits the whole segment holds.
    uint64_t Bits() const
    {
        return m_bitsKnown != kUnknown ? m_bitsKnown : (m_dropped + m_filled + Count(m_raw, m_rawEnd)) * 8;
    }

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
    static constexpr uint64_t kUnknown = ~uint64_t(0);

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
        if (m_raw == m_rawEnd)
            m_bitsKnown = (m_dropped + m_filled) * 8;
        // An MCU walked from before the piece's end, or from the segment's end, reads no further.
        const size_t zeros = std::min(m_buffer.size() - m_filled, kLongestMcu + 16);
        std::memset(buffer + m_filled, 0, zeros);
    }

    std::vector<uchar> m_buffer;
    size_t m_filled = 0;
    uint64_t m_dropped = 0;
    uint64_t m_bitsKnown = kUnknown;
    const uchar* m_raw = nullptr;
    const uchar* m_rawEnd = nullptr;
};

// The coded bits from a point of a CodedBytes buffer on: the next bits at the top of a 64-bit
// window, at least kLeastAfterRefill of them after a refill. The bits below those counted are the
// next bytes' or zeros, so a refill ORs in the bytes from where the counted ones end.
class BitWindow {
public:
    static constexpr int kLeastAfterRefill = 56;

    explicit BitWindow(const uchar* next) : m_next(next) {}

    uint64_t bits() const { return m_window; }
    int held() const { return m_held; }
    const uchar* next() const { return m_next; }
    void MoveTo(const uchar* next) { m_next = next; }

    void Refill()
    {
        uint64_t word;
        std::memcpy(&word, m_next, sizeof word);
        m_window |= __builtin_bswap64(word) >> m_held;
        m_next += (63 - m_held) >> 3;
        m_held |= kLeastAfterRefill;
    }
    // Refills where fewer bits are held than any one code takes with its extra bits.
    void Ensure()
    {
        if (m_held < HuffmanTable::kLongestStep)
            Refill();
    }
    void Take(int count)
    {
        m_window <<= count;
        m_held -= count;
    }

private:
    const uchar* m_next;
    uint64_t m_window = 0;
    int m_held = 0;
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

using Verdict = SequentialHuffmanWalk::Verdict;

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
            bits += uint64_t(segment.mcus) * uint64_t(m_zeroMcus[segment.scan].bits());
        // Stuffed bytes come on top: at most one in two.
        if (bits / 8 * 2 > kMostBlankedBytes + uint64_t(m_file.size()))
            return blanked;
        blanked.reserve(size_t(bits / 8 * 2 + m_file.size()));
        size_t copied = 0;
        for (const Segment& segment : m_segments) {
            blanked.insert(blanked.end(), m_file.at(copied), m_file.at(segment.begin));
            m_zeroMcus[segment.scan].Append(blanked, segment.mcus);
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
    // A scan's coded data from which the lookup of runs of AC codes pays for its making.
    static constexpr size_t kRunsPayFromBytes = 16 * 1024;

    // The tables that decode one block of an MCU.
    struct BlockTables {
        const HuffmanTable* dc = nullptr;
        HuffmanTable* ac = nullptr;  // its lookup of runs made once the scan is large enough
        const BlockStart* start = nullptr;  // made with it
    };
    struct Segment {
        size_t begin = 0;  // the coded data's first byte
        size_t end = 0;    // the marker's last 0xFF, or the file's end
        qint64 mcus = 0;
        size_t scan = 0;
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
            std::unique_ptr<HuffmanTable>& table = kind == 0 ? m_dcTables[size_t(slot)] : m_acTables[size_t(slot)];
            if (!table)
                table = std::make_unique<HuffmanTable>();
            if (!table->Build(m_file.at(at + 1), m_file.at(at + 17), kind == 0))
                return false;
            m_blockStarts.clear();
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
        std::vector<BlockTables> blocks;
        std::vector<int> seen;
        std::vector<HuffmanTable::Code> zero;  // the codes of an MCU of blocks of zeros
        int mcusPerRow = 0, mcuRows = 0;
        for (int i = 0; i < count; ++i) {
            const int id = m_file.u8(at + 1 + 2 * size_t(i));
            const int tables = m_file.u8(at + 2 + 2 * size_t(i));
            const auto component = std::find_if(m_components.begin(), m_components.end(), [id](const FrameComponent& c) { return c.id == id; });
            if (component == m_components.end() || std::find(seen.begin(), seen.end(), id) != seen.end())
                return Verdict::Undecided;
            seen.push_back(id);
            const size_t dc = size_t(tables >> 4), ac = size_t(tables & 15);
            if (dc > 3 || ac > 3 || !m_dcTables[dc] || !m_acTables[ac])
                return Verdict::Undecided;
            const int perMcu = count == 1 ? 1 : component->horizontal * component->vertical;
            for (int b = 0; b < perMcu; ++b)
                blocks.push_back({m_dcTables[dc].get(), m_acTables[ac].get()});
            const HuffmanTable::Code noDifference = m_dcTables[dc]->CodeOf(0x00), endOfBlock = m_acTables[ac]->CodeOf(0x00);
            m_blankable = m_blankable && noDifference.length > 0 && endOfBlock.length > 0;
            // For each block, a DC difference of 0, then the end of the block.
            for (int b = 0; b < perMcu; ++b)
                zero.insert(zero.end(), {noDifference, endOfBlock});
            if (count == 1) {
                mcusPerRow = RoundUpDivide(m_width * component->horizontal, m_maxHorizontal * 8);
                mcuRows = RoundUpDivide(m_height * component->vertical, m_maxVertical * 8);
            }
        }
        if (blocks.size() > size_t(kMaxBlocksInMcu))
            return Verdict::Undecided;
        m_zeroMcus.emplace_back(std::move(zero));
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
            if (end - data >= kRunsPayFromBytes)
                MakeLookups(blocks);
            const qint64 segmentMcus = std::min(perSegment, left);
            // A marker out of turn after the segment leaves the file undecided whatever its codes:
            // they are not walked then (a marker put into the data of a large file is found at once).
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
    Verdict WalkSegment(size_t begin, size_t end, qint64 mcus, const std::vector<BlockTables>& blocks, bool& endsOnLastByte)
    {
        const uchar* data = m_file.at(0);
        size_t last = end;
        while (last > begin && (data[last - 1] == 0x00 || data[last - 1] == 0xFF))
            --last;
        if (last == begin)
            return Verdict::Undecided;
        m_coded.Start(data + begin, data + end);
        BitWindow window(m_coded.Front());
        for (qint64 mcu = 0; mcu < mcus; ++mcu) {
            if ((mcu & 1023) == 0 && m_stop.stop_requested())
                return Verdict::Undecided;
            for (const BlockTables& tables : blocks)
                if (!WalkBlock(tables, window))
                    return Verdict::Undecided;
            if (m_coded.RanShort(window.next(), window.held()))
                return Verdict::Undecided;  // the decoder says so itself
            // The window's bits stay where they are: only the bytes after them move.
            window.MoveTo(m_coded.Refilled(window.next()));
        }
        const uint64_t used = m_coded.Consumed(window.next()) * 8 - uint64_t(window.held());
        const uint64_t bits = m_coded.Bits();
        const uint64_t bitsBeforeLastByte = bits - CodedBytes::Count(data + last - 1, data + end) * 8;
        endsOnLastByte = used + 8 > bits;
        return used > bitsBeforeLastByte ? Verdict::EveryLastByteNeeded : Verdict::CodedDataUnused;
    }

    // The lookups of runs of codes for the blocks of a scan, where not made yet.
    void MakeLookups(std::vector<BlockTables>& blocks)
    {
        for (BlockTables& tables : blocks) {
            tables.ac->MakeRuns();
            if (tables.start)
                continue;
            auto same = std::find_if(m_blockStarts.begin(), m_blockStarts.end(),
                                     [&](const MadeStart& made) { return made.dc == tables.dc && made.ac == tables.ac; });
            if (same == m_blockStarts.end()) {
                m_blockStarts.push_back({tables.dc, tables.ac, std::make_unique<BlockStart>(*tables.dc, *tables.ac)});
                same = m_blockStarts.end() - 1;
            }
            tables.start = same->start.get();
        }
    }

    // Takes one block's codes from the window, as libjpeg's loop over its coefficients reads
    // them; false at bits that begin no code. Two lookups' codes fit in what a refill leaves.
    static bool WalkBlock(const BlockTables& tables, BitWindow& window)
    {
        static_assert(2 * HuffmanTable::kLongestLookup <= BitWindow::kLeastAfterRefill);
        window.Refill();
        int k = 1;
        const HuffmanTable::Codes first = tables.start ? tables.start->Look(window.bits()) : HuffmanTable::Codes{};
        if (first.bits) {
            window.Take(first.bits);
            k += first.advance;
        } else {
            HuffmanTable::Step step;
            if (!tables.dc->DecodeOne(window.bits(), step))
                return false;
            window.Take(step.bits);
        }
        while (k < 64) {
            window.Refill();
            if (!TakeCodes(*tables.ac, window, k))
                return false;
            if (k >= 64)
                break;
            if (!TakeCodes(*tables.ac, window, k))
                return false;
        }
        return true;
    }

    // Takes the AC codes of one lookup, or the one code that begins the window where the lookup
    // holds none that may all be taken at the coefficient index k; false at bits that begin no
    // code. At least kLongestLookup bits are held before; as many after a code taken alone.
    static bool TakeCodes(const HuffmanTable& ac, BitWindow& window, int& k)
    {
        const HuffmanTable::Codes codes = ac.Look(window.bits());
        if (k < codes.limit) [[likely]] {
            window.Take(codes.bits);
            k += codes.advance;
            return true;
        }
        HuffmanTable::Step step;
        window.Ensure();
        if (!ac.DecodeOne(window.bits(), step))
            return false;
        window.Take(step.bits);
        k += step.advance;
        window.Ensure();
        return true;
    }

    Reader m_file;
    std::stop_token m_stop;
    bool m_framed = false;
    int m_width = 0, m_height = 0;
    int m_maxHorizontal = 1, m_maxVertical = 1;
    std::vector<FrameComponent> m_components;
    // Those the file defines, on the heap: a thread's stack need not hold their lookups. A table
    // is there only once the file defined it (a file whose table is refused is left undecided).
    std::array<std::unique_ptr<HuffmanTable>, 4> m_dcTables;
    std::array<std::unique_ptr<HuffmanTable>, 4> m_acTables;
    int m_restartInterval = 0;
    CodedBytes m_coded;
    bool m_blankable = true;
    std::vector<Segment> m_segments;
    std::vector<ZeroMcuCoder> m_zeroMcus;  // one for each scan
    // The lookups of block starts made for the tables as they stand: a table defined again drops them.
    struct MadeStart {
        const HuffmanTable* dc = nullptr;
        const HuffmanTable* ac = nullptr;
        std::unique_ptr<BlockStart> start;
    };
    std::vector<MadeStart> m_blockStarts;
};

}  // namespace

SequentialHuffmanWalk::Verdict SequentialHuffmanWalk::Walk(const uchar* data, size_t size, std::stop_token stop)
{
    Walker walker(data, size, std::move(stop));
    return walker.Run();
}

SequentialHuffmanWalk::Verdict SequentialHuffmanWalk::WalkAndBlank(const uchar* data, size_t size, std::vector<uchar>& blanked,
                                                                    std::stop_token stop)
{
    Walker walker(data, size, std::move(stop));
    const Verdict verdict = walker.Run();
    blanked = verdict == Verdict::EveryLastByteNeeded ? walker.Blanked() : std::vector<uchar>();
    return verdict;
}
