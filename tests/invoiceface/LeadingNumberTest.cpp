/*
 * Checks that a number is read from the start of a text and that whatever follows it is ignored.
 * One table states its expected values; the other compares with strtod, down to the last bit.
 * Hexadecimal, inf and nan appear only in the first, because strtod would read them as numbers
 * while the function tested here gives 0.
 */
#include "invoiceface/LeadingNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

TEST(LeadingNumberTest, ReadsThePrefixLikeTheCRunTime)
{
    const struct
    {
        const char* text;
        double value;
    } cases[] = {
        {"3.5", 3.5},        {"  12元", 12},      {"-2.25abc", -2.25}, {"+7", 7},       {".5", 0.5},
        {"5.", 5},           {"1e3", 1000},       {"1e", 1},           {"1e+", 1},      {"2E-1x", 0.2},
        {"", 0},             {" ", 0},            {"abc", 0},          {"-", 0},        {".", 0},
        {"0x1A", 0},         {"inf", 0},          {"nan", 0},          {"1,234.5", 1},  {"\t\n42", 42},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(LeadingNumber(QString::fromUtf8(c.text)), c.value) << c.text;
    EXPECT_TRUE(std::isinf(LeadingNumber(QStringLiteral("1e999"))));
}

// The same double as the C library gives, to the last bit: halfway cases, long mantissas,
// subnormals, underflow, overflow and signed zero.
TEST(LeadingNumberTest, RoundsAsTheCLibraryDoes)
{
    // 9007199254740993 is 2^53 + 1, halfway between two doubles, and goes to the even one below;
    // 1.7976931348623159e308 passes the largest double and becomes infinite.
    const char* texts[] = {"0.1", "9007199254740993", "2.2250738585072011e-308", "4.9e-324", "1e-400",
                           "-1e-400", "+1e999", "-1e999", "-0", "+0.0", "123456789012345678901234567890.123",
                           "0.30000000000000004441", "1.7976931348623157e308", "1.7976931348623159e308",
                           "3.14159265358979323846264338327950288419716939937510582097494459230781640628620899"};
    for (const char* text : texts) {
        // strtod takes its decimal point from the current C locale, so these texts need one that
        // uses a dot.
        const double expected = std::strtod(text, nullptr);
        const double value = LeadingNumber(QString::fromLatin1(text));
        // Needed besides the equality below, since 0.0 == -0.0: -1e-400 underflows to a negative
        // zero.
        EXPECT_EQ(std::signbit(value), std::signbit(expected)) << text;
        if (std::isnan(expected))
            continue;
        EXPECT_EQ(value, expected) << text;
    }
}
