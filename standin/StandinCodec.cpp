/*
 * Converts bytes to Base64 text and back, three bytes to four letters at a time, and checks byte
 * strings for well-formed UTF-8. EncodeValue and DecodeValue wrap the plain Base64 pair and swap
 * the two letters that differ. Decoding does not look at what the bytes mean, so a caller that
 * needs text has to ask IsValidUtf8 itself.
 */
#include "standin/StandinCodec.h"

#include <array>

namespace standin {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int SextetOf(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// A single pass with else, so a character just written is not replaced again by the other pair.
std::string Substitute(std::string text, char from, char to, char from2, char to2)
{
    for (char& c : text) {
        if (c == from) c = to;
        else if (c == from2) c = to2;
    }
    return text;
}

}  // namespace

std::string StandinCodec::Base64(const std::string& bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap round for inputs under two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        // The casts keep bytes from 0x80 up from sign-extending over their neighbours. "Man" gives
        // 0x4D616E, sextets 19, 22, 5, 46, so "TWFu".
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    const size_t rest = bytes.size() - i;
    if (rest == 1) {
        // One byte fills a sextet and a quarter, the rest being zero bits: "M" gives 19 and 16, so
        // "TQ==".
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::optional<std::string> StandinCodec::FromBase64(const std::string& text)
{
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        std::array<int, 4> s{};
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // Padding counts only in the last two places of the final group; elsewhere "=" falls
            // through to SextetOf and is refused.
            if (c == '=' && last && k >= 2) {
                ++padding;
                s[k] = 0;
                continue;
            }
            if (padding > 0) return std::nullopt;  // data after padding
            s[k] = SextetOf(c);
            if (s[k] < 0) return std::nullopt;
        }
        const unsigned v = (s[0] << 18) | (s[1] << 12) | (s[2] << 6) | s[3];
        out += static_cast<char>((v >> 16) & 0xFF);
        // Each "=" takes one byte off the group: "TWE=" gives two bytes, "TQ==" one.
        if (padding < 2) out += static_cast<char>((v >> 8) & 0xFF);
        if (padding < 1) out += static_cast<char>(v & 0xFF);
    }
    return out;
}

std::string StandinCodec::EncodeValue(const std::string& utf8)
{
    return Substitute(Base64(utf8), '+', '*', '/', '-');
}

std::optional<std::string> StandinCodec::DecodeValue(const std::string& coded)
{
    // A coded value never carries the characters it replaced.
    if (coded.find_first_of("+/") != std::string::npos) return std::nullopt;
    return FromBase64(Substitute(coded, '*', '+', '-', '/'));
}

std::string StandinCodec::EncodeAnswer(const std::string& json)
{
    return EncodeValue(json);
}

bool StandinCodec::IsValidUtf8(const std::string& bytes)
{
    size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char c = bytes[i];
        int follow = 0;
        unsigned minimum = 0;
        unsigned code = 0;
        if (c < 0x80) { ++i; continue; }
        // minimum is the smallest code point that needs this many bytes.
        if ((c & 0xE0) == 0xC0) { follow = 1; code = c & 0x1F; minimum = 0x80; }
        else if ((c & 0xF0) == 0xE0) { follow = 2; code = c & 0x0F; minimum = 0x800; }
        else if ((c & 0xF8) == 0xF0) { follow = 3; code = c & 0x07; minimum = 0x10000; }
        else return false;
        // i + follow is the sequence's last byte, so a sequence cut off by the end is refused
        // before reading past it.
        if (i + follow >= bytes.size()) return false;
        for (int k = 1; k <= follow; ++k) {
            const unsigned char f = bytes[i + k];
            if ((f & 0xC0) != 0x80) return false;
            code = (code << 6) | (f & 0x3F);
        }
        // Refuses overlong forms (C0 80 decodes to 0, below 0x80), values past Unicode's end, and
        // surrogates (ED A0 80 is 0xD800).
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += follow + 1;
    }
    return true;
}

}  // namespace standin
