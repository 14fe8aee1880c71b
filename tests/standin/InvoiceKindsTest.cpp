// Amounts in words as the demo invoices print them.
#include "standin/model/InvoiceKinds.h"

#include <gtest/gtest.h>

TEST(InvoiceKindsTest, CapitalAmountReadsAsOnPaper)
{
    // The cases cover 整 closing an amount that ends in yuan or jiao but not in fen, 零 standing for
    // skipped places (12.05, 100005), and rounding to whole fen first, so 1.999 reads as 2.
    const struct {
        double amount;
        const char* words;
    } cases[] = {
        {0, "零圆整"},
        {0.05, "伍分"},
        {0.5, "伍角整"},
        {12.3, "壹拾贰圆叁角整"},
        {12.05, "壹拾贰圆零伍分"},
        {100, "壹佰圆整"},
        {1005.3, "壹仟零伍圆叁角整"},
        {100005, "壹拾万零伍圆整"},
        {10000000, "壹仟万圆整"},
        {120345678.9, "壹亿贰仟零叁拾肆万伍仟陆佰柒拾捌圆玖角整"},
        {250000.01, "贰拾伍万圆零壹分"},
        {1.999, "贰圆整"},
    };
    for (const auto& c : cases) EXPECT_EQ(standin::model::CapitalAmount(c.amount), c.words) << c.amount;
}
