#include "foundation/Base64.h"

#include <cstdint>

#include <gtest/gtest.h>

#include <random>

namespace {

struct Vector {
    std::string bytes;
    std::string text;
};

TEST(Base64, EncodesRfcVectorsWithPadding)
{
    const Vector vectors[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},          {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
        {std::string("\xff\xfe\x00", 3), "//4A"},
        {"\xe5\x8f\x91\xe7\xa5\xa8", "5Y+R56Wo"},  // 发票 in UTF-8
    };
    for (const auto& v : vectors) {
        EXPECT_EQ(Base64Encode(v.bytes), v.text) << v.text;
        EXPECT_EQ(Base64Decode(v.text), v.bytes) << v.text;
    }
}

TEST(Base64, DecodingStopsAtPaddingOrForeignCharacter)
{
    const Vector cases[] = {
        {"f", "Zg==Zm9v"},          // data after the padding is ignored
        {"foo", "Zm9v=Zm9v"},
        {"foo", "Zm9v-Zm9v"},       // URL-safe characters not turned back yet
        {"foo", "Zm9v*Zm9v"},
        {"foo", "Zm9v Zm9v"},
        {"foo", "Zm9v\nZm9v"},
        {"f", "Zg\nZm9v"},          // a partial group before the stop still yields its bytes
        {"fo", "Zm8"},              // missing padding: three characters give two bytes
        {"", "Z"},                  // a lone character gives nothing
        {"", "=Zm9v"},
        {"", "\x80\xff"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Base64Decode(c.text), c.bytes) << c.text;
}

TEST(Base64, AlphabetMembership)
{
    for (int c = 0; c < 256; ++c) {
        const bool expected = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
        EXPECT_EQ(IsBase64Char(static_cast<unsigned char>(c)), expected) << c;
    }
}

// Bit by bit, as RFC 4648 describes it.
std::string PlainBase64(const std::string& bytes)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    std::size_t bits = 0;
    std::uint32_t buffer = 0;
    for (const char c : bytes) {
        buffer = (buffer << 8) | static_cast<unsigned char>(c);
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            text += alphabet[(buffer >> bits) & 63];
        }
    }
    if (bits > 0)
        text += alphabet[(buffer << (6 - bits)) & 63];
    while (text.size() % 4 != 0)
        text += '=';
    return text;
}

// Every length from 0 to 200 (every position a block of the wide loop can stop at) and every
// byte value at every place of a three-byte group.
TEST(Base64, EncodesEveryLengthAsTheDefinitionDoes)
{
    std::mt19937 rng(11);
    for (std::size_t size = 0; size <= 200; ++size) {
        std::string bytes(size, '\0');
        for (auto& b : bytes)
            b = static_cast<char>(rng());
        ASSERT_EQ(Base64Encode(bytes), PlainBase64(bytes)) << size;
    }
    std::string all;
    for (int rotation = 0; rotation < 3; ++rotation)
        for (int value = 0; value < 256; ++value)
            all += static_cast<char>(value + rotation * 85);
    EXPECT_EQ(Base64Encode(all), PlainBase64(all));
}

TEST(Base64, RoundTripsRandomBytesOfEveryLengthClass)
{
    std::mt19937 rng(7);
    for (std::size_t size : {1u, 2u, 3u, 4u, 5u, 63u, 64u, 65u, 1000u, 4099u}) {
        std::string bytes(size, '\0');
        for (auto& b : bytes)
            b = static_cast<char>(rng());
        const std::string text = Base64Encode(bytes);
        EXPECT_EQ(text.size(), (size + 2) / 3 * 4);
        EXPECT_EQ(Base64Decode(text), bytes) << size;
    }
}

TEST(Base64, RoundTripsBuffersBigEnoughForHugePages)
{
    std::string bytes(17u << 20, '\0');
    std::mt19937 rng(3);
    for (std::size_t i = 0; i < bytes.size(); i += 4096)
        bytes[i] = static_cast<char>(rng());
    bytes.back() = 'z';
    const std::string text = Base64Encode(bytes);
    EXPECT_EQ(text.size(), (bytes.size() + 2) / 3 * 4);
    EXPECT_TRUE(Base64Decode(text) == bytes);
}

}  // namespace
