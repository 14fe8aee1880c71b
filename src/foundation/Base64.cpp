#include "foundation/Base64.h"

#include <array>
#include <bit>
#include <cstring>

#include <sys/mman.h>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kInvalid = 0xFF;

// Two output characters per 12 input bits: halves the table look-ups of the encoder.
struct PairTable {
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

inline void storePair(char* out, std::uint32_t twelveBits)
{
    const std::uint16_t pair = kPairs.pairs[twelveBits];
    std::memcpy(out, &pair, 2);
}

inline std::uint64_t LoadBigEndian64(const unsigned char* p)
{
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

// Sizes a result buffer. Big buffers ask for transparent huge pages before they are first
// touched: a 64 MB answer otherwise costs tens of thousands of page faults.
void SizeBuffer(std::string& buffer, std::size_t size)
{
    constexpr std::size_t kHugePage = 2u << 20;
    buffer.reserve(size);
    if (size >= 4 * kHugePage) {
        const auto start = (reinterpret_cast<std::uintptr_t>(buffer.data()) + kHugePage - 1) & ~(kHugePage - 1);
        const auto end = (reinterpret_cast<std::uintptr_t>(buffer.data()) + size) & ~(kHugePage - 1);
        if (end > start)
            ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
    }
    buffer.resize(size);
}

#if defined(__x86_64__)
// 24 bytes into 32 characters per step with AVX2: each 12-byte half of a 256-bit register is
// spread over four 32-bit lanes (three bytes each), the four 6-bit fields of a lane are moved
// into its four bytes by two multiplications, and the fields become characters by adding the
// offset of their range of the alphabet. Reads 28 bytes per step (the upper half is loaded from
// 12 bytes on), so it stops while fewer are left. Returns the bytes it coded.
__attribute__((target("avx2"))) std::size_t EncodeAvx2(const unsigned char* in, std::size_t size, char* out)
{
    const __m256i spread = _mm256_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10,  //
                                            1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
    const __m256i offsets = _mm256_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                                             '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0,  //
                                             'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                                             '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
    std::size_t i = 0;
    for (; i + 28 <= size; i += 24, out += 32) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 12));
        const __m256i bytes = _mm256_shuffle_epi8(_mm256_set_m128i(high, low), spread);
        // Fields a and c (the first and third of each lane) and b and d, each shifted into place.
        const __m256i ac = _mm256_mulhi_epu16(_mm256_and_si256(bytes, _mm256_set1_epi32(0x0fc0fc00)),
                                              _mm256_set1_epi32(0x04000040));
        const __m256i bd = _mm256_mullo_epi16(_mm256_and_si256(bytes, _mm256_set1_epi32(0x003f03f0)),
                                              _mm256_set1_epi32(0x01000010));
        const __m256i fields = _mm256_or_si256(ac, bd);
        // 0-25 'A'..., 26-51 'a'..., 52-61 '0'..., 62 '+', 63 '/': the range picks an offset.
        __m256i range = _mm256_subs_epu8(fields, _mm256_set1_epi8(51));
        const __m256i upper = _mm256_cmpgt_epi8(_mm256_set1_epi8(26), fields);
        range = _mm256_or_si256(range, _mm256_and_si256(upper, _mm256_set1_epi8(13)));
        const __m256i chars = _mm256_add_epi8(_mm256_shuffle_epi8(offsets, range), fields);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), chars);
    }
    return i;
}

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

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
    SizeBuffer(text, (size + 2) / 3 * 4);
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    char* out = text.data();

    std::size_t i = 0;
#if defined(__x86_64__)
    if (HasAvx2()) {
        i = EncodeAvx2(in, size, out);
        out += i / 3 * 4;
    }
#endif
    // Six bytes per step from one 64-bit load into one 64-bit store of eight characters.
    for (; i + 8 <= size; i += 6, out += 8) {
        const std::uint64_t word = LoadBigEndian64(in + i);
        const auto first = static_cast<std::uint32_t>(word >> 40);
        const auto second = static_cast<std::uint32_t>(word >> 16) & 0xFFFFFF;
        const std::uint64_t chars = std::uint64_t(kPairs.pairs[first >> 12]) | (std::uint64_t(kPairs.pairs[first & 0xFFF]) << 16)
            | (std::uint64_t(kPairs.pairs[second >> 12]) << 32) | (std::uint64_t(kPairs.pairs[second & 0xFFF]) << 48);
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
    SizeBuffer(bytes, size / 4 * 3 + 8);
    auto* out = reinterpret_cast<unsigned char*>(bytes.data());
    const auto& table = kDecode.values;

    std::size_t i = 0;
    // Eight characters per step into one 64-bit store of six bytes (two spare bytes are
    // overwritten by the next step or trimmed).
    for (; i + 8 <= size; i += 8, out += 6) {
        const std::uint32_t a = table[in[i]], b = table[in[i + 1]], c = table[in[i + 2]], d = table[in[i + 3]];
        const std::uint32_t e = table[in[i + 4]], f = table[in[i + 5]], g = table[in[i + 6]], h = table[in[i + 7]];
        if ((a | b | c | d | e | f | g | h) & 0x80)
            break;
        const std::uint64_t group = (std::uint64_t(a) << 42) | (std::uint64_t(b) << 36) | (std::uint64_t(c) << 30)
            | (std::uint64_t(d) << 24) | (std::uint64_t(e) << 18) | (std::uint64_t(f) << 12) | (std::uint64_t(g) << 6) | h;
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
    if (count > 1) {
        for (int k = count; k < 4; ++k)
            values[k] = 0;
        const std::uint32_t group = (values[0] << 18) | (values[1] << 12) | (values[2] << 6) | values[3];
        *out++ = static_cast<unsigned char>(group >> 16);
        if (count == 3)
            *out++ = static_cast<unsigned char>(group >> 8);
    }
    bytes.resize(static_cast<std::size_t>(out - reinterpret_cast<unsigned char*>(bytes.data())));
    return bytes;
}
