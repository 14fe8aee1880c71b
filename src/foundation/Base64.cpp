/*
 * Converts between bytes and Base64 text with two lookup tables built at compile time, one mapping
 * 12 bits to two characters and one mapping a character to its 6 bits. Both directions run a wide
 * loop on 64-bit words first, then a loop on single groups, then a tail for what is left. The
 * index and the output pointer carry over from stage to stage, so each one resumes where the last
 * ended. Decoding stops at the first character outside the alphabet and keeps what came before it.
 */
#include "foundation/Base64.h"

#include <array>
#include <bit>
#include <cstring>

#include <cstdint>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Valid values are 0 to 63 and leave the top bit clear, so the decoder can OR several values
// together and test 0x80 once.
constexpr std::uint8_t kInvalid = 0xFF;

// Two output characters per 12 input bits: halves the table look-ups of the encoder.
struct PairTable {
    // One entry for each 12-bit value, 64 times 64 in all.
    std::array<std::uint16_t, 4096> pairs{};
    constexpr PairTable()
    {
        for (int i = 0; i < 4096; ++i) {
            const auto hi = static_cast<unsigned char>(kAlphabet[i >> 6]);
            const auto lo = static_cast<unsigned char>(kAlphabet[i & 63]);
            // Stored in memory order so one 16-bit store writes both characters.
            if constexpr (std::endian::native == std::endian::little)
                pairs[i] = static_cast<std::uint16_t>(hi | (lo << 8));
            else
                pairs[i] = static_cast<std::uint16_t>((hi << 8) | lo);
        }
    }
};

// Indexed by the unsigned character, so bytes above 127 have entries too; '=' is not in the
// alphabet and therefore counts as invalid.
struct DecodeTable {
    std::array<std::uint8_t, 256> values{};
    constexpr DecodeTable()
    {
        for (auto& v : values)
            v = kInvalid;
        for (int i = 0; i < 64; ++i)
            values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
    }
};

constexpr PairTable kPairs;
constexpr DecodeTable kDecode;

// twelveBits must be below 4096, and out needs room for two characters.
inline void storePair(char* out, std::uint32_t twelveBits)
{
    const std::uint16_t pair = kPairs.pairs[twelveBits];
    std::memcpy(out, &pair, 2);
}

inline std::uint64_t LoadBigEndian64(const unsigned char* p)
{
    // memcpy allows a load from any alignment; after the swap the first byte in memory is the
    // highest in the word.
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    if constexpr (std::endian::native == std::endian::little)
        word = __builtin_bswap64(word);
    return word;
}

inline void StoreBigEndian64(unsigned char* p, std::uint64_t word)
{
    if constexpr (std::endian::native == std::endian::little)
        word = __builtin_bswap64(word);
    std::memcpy(p, &word, 8);
}

}  // namespace

bool IsBase64Char(unsigned char c)
{
    return kDecode.values[c] != kInvalid;
}

std::string Base64Encode(const std::string& bytes)
{
    const std::size_t size = bytes.size();
    std::string text;
    if (size == 0)
        return text;
    // Rounds up to whole groups of four: 4 input bytes give (4 + 2) / 3 * 4 = 8 characters,
    // padding included.
    text.resize((size + 2) / 3 * 4);
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    char* out = text.data();

    std::size_t i = 0;
    // Six bytes per step from one 64-bit load into one 64-bit store of eight characters.
    for (; i + 8 <= size; i += 6, out += 8) {
        const std::uint64_t word = LoadBigEndian64(in + i);
        // first takes bytes 0 to 2 of the word and second bytes 3 to 5. The lowest 16 bits are
        // loaded but unused, which is why the loop needs 8 readable bytes while it advances by 6.
        const auto first = static_cast<std::uint32_t>(word >> 40);
        const auto second = static_cast<std::uint32_t>(word >> 16) & 0xFFFFFF;
        const std::uint64_t chars = std::uint64_t(kPairs.pairs[first >> 12]) | (std::uint64_t(kPairs.pairs[first & 0xFFF]) << 16)
            | (std::uint64_t(kPairs.pairs[second >> 12]) << 32) | (std::uint64_t(kPairs.pairs[second & 0xFFF]) << 48);
        // The first pair sits in the lowest bits of chars, which only a little-endian store puts
        // first in memory; otherwise the pairs are written one by one.
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(out, &chars, 8);
        } else {
            storePair(out, first >> 12);
            storePair(out + 2, first & 0xFFF);
            storePair(out + 4, second >> 12);
            storePair(out + 6, second & 0xFFF);
        }
    }
    for (; i + 3 <= size; i += 3, out += 4) {
        const std::uint32_t group = (std::uint32_t(in[i]) << 16) | (std::uint32_t(in[i + 1]) << 8) | in[i + 2];
        storePair(out, group >> 12);
        storePair(out + 2, group & 0xFFF);
    }
    const std::size_t rest = size - i;
    // A single byte 0x4D gives group 0x4D0000, whose top 12 bits 0x4D0 split into 19 and 16, so
    // the text is "TQ==".
    if (rest == 1) {
        const std::uint32_t group = std::uint32_t(in[i]) << 16;
        storePair(out, group >> 12);
        out[2] = '=';
        out[3] = '=';
    } else if (rest == 2) {
        const std::uint32_t group = (std::uint32_t(in[i]) << 16) | (std::uint32_t(in[i + 1]) << 8);
        storePair(out, group >> 12);
        out[2] = kAlphabet[(group >> 6) & 63];
        out[3] = '=';
    }
    return text;
}

std::string Base64Decode(const std::string& text)
{
    const std::size_t size = text.size();
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    std::string bytes;
    // Room for the eight-byte stores of the fast loop, trimmed at the end.
    bytes.resize(size / 4 * 3 + 8);
    auto* out = reinterpret_cast<unsigned char*>(bytes.data());
    const auto& table = kDecode.values;

    std::size_t i = 0;
    // Eight characters per step into one 64-bit store of six bytes (two spare bytes are
    // overwritten by the next step or trimmed).
    for (; i + 8 <= size; i += 8, out += 6) {
        const std::uint32_t a = table[in[i]], b = table[in[i + 1]], c = table[in[i + 2]], d = table[in[i + 3]];
        const std::uint32_t e = table[in[i + 4]], f = table[in[i + 5]], g = table[in[i + 6]], h = table[in[i + 7]];
        // i has not advanced yet, so the next loop rereads these eight characters and keeps a
        // valid first group.
        if ((a | b | c | d | e | f | g | h) & 0x80)
            break;
        const std::uint64_t group = (std::uint64_t(a) << 42) | (std::uint64_t(b) << 36) | (std::uint64_t(c) << 30)
            | (std::uint64_t(d) << 24) | (std::uint64_t(e) << 18) | (std::uint64_t(f) << 12) | (std::uint64_t(g) << 6) | h;
        // The 48 decoded bits move to the top of the word so that they become the first six bytes
        // in memory, followed by two zero bytes.
        StoreBigEndian64(out, group << 16);
    }
    // Whole groups of four valid characters; any invalid one (its table value has the high bit)
    // drops to the tail loop, which finds exactly where the input ends.
    for (; i + 4 <= size; i += 4, out += 3) {
        const std::uint32_t a = table[in[i]], b = table[in[i + 1]], c = table[in[i + 2]], d = table[in[i + 3]];
        if ((a | b | c | d) & 0x80)
            break;
        const std::uint32_t group = (a << 18) | (b << 12) | (c << 6) | d;
        out[0] = static_cast<unsigned char>(group >> 16);
        out[1] = static_cast<unsigned char>(group >> 8);
        out[2] = static_cast<unsigned char>(group);
    }

    // Collects the valid characters that do not fill a group, up to the end or the first invalid
    // one.
    std::uint32_t values[4] = {0, 0, 0, 0};
    int count = 0;
    for (; i < size; ++i) {
        const std::uint8_t v = table[in[i]];
        if (v == kInvalid)
            break;
        values[count++] = v;
        if (count == 4) {
            const std::uint32_t group = (values[0] << 18) | (values[1] << 12) | (values[2] << 6) | values[3];
            *out++ = static_cast<unsigned char>(group >> 16);
            *out++ = static_cast<unsigned char>(group >> 8);
            *out++ = static_cast<unsigned char>(group);
            count = 0;
        }
    }
    // A lone leftover character holds 6 bits, less than a byte, and is dropped. Two characters
    // give one byte and three give two: "TQ==" stops at '=' with 19 and 16, which make group
    // 0x4D0000 and the byte 0x4D.
    if (count > 1) {
        for (int k = count; k < 4; ++k)
            values[k] = 0;
        const std::uint32_t group = (values[0] << 18) | (values[1] << 12) | (values[2] << 6) | values[3];
        *out++ = static_cast<unsigned char>(group >> 16);
        if (count == 3)
            *out++ = static_cast<unsigned char>(group >> 8);
    }
    // out marks the end of the real output, so this cuts off the spare room; text without a usable
    // character gives an empty result.
    bytes.resize(static_cast<std::size_t>(out - reinterpret_cast<unsigned char*>(bytes.data())));
    return bytes;
}
