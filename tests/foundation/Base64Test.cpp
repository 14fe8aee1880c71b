#include "foundation/Base64.h"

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
