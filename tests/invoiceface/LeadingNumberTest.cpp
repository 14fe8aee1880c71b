#include "invoiceface/LeadingNumber.h"

#include <gtest/gtest.h>

#include <cmath>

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
