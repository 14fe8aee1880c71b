/*
 * Pins how an amount in yuan is written out in formal Chinese numerals, with one table of amounts
 * that have a text and one of amounts that yield none.
 */
#include "foundation/AmountToChMoney.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(AmountToChMoney, WorkedExamples)
{
    // 整 closes only amounts without 角 or 分. Where there are yuan and their last digit is zero, 零
    // comes before 角: 1010.10 gives 圆零壹角, while 1005.30 gives 圆叁角.
    const std::vector<std::pair<double, QString>> cases = {
        {0.50, "伍角"},
        {0.05, "伍分"},
        {0.10, "壹角"},
        {1.00, "壹圆整"},
        {1.50, "壹圆伍角"},
        {10.00, "壹拾圆整"},
        {100.05, "壹佰圆零伍分"},
        {105.00, "壹佰零伍圆整"},
        {1005.30, "壹仟零伍圆叁角"},
        {1010.10, "壹仟零壹拾圆零壹角"},
        {100010.00, "壹拾万零壹拾圆整"},
        {1000000.00, "壹佰万圆整"},
        {10005000.00, "壹仟万零伍仟圆整"},
        {100000000.00, "壹亿圆整"},
        {100000005.00, "壹亿零伍圆整"},
        {110000000.00, "壹亿壹仟万圆整"},
        {1000050000.00, "壹拾亿零伍万圆整"},
        {123456789.12, "壹亿贰仟叁佰肆拾伍万陆仟柒佰捌拾玖圆壹角贰分"},
        {9999999999999.99, "玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖圆玖角玖分"},
        {0.01, "壹分"},
        {1.10, "壹圆壹角"},
    };
    for (const auto& [amount, text] : cases)
        EXPECT_EQ(AmountToChMoney(amount), text) << amount;
}

TEST(AmountToChMoney, AmountsItDoesNotConvertGiveEmptyText)
{
    // 0.004 is less than half a 分, and 10000000000000.00 lies one 分 above the largest amount in
    // the worked examples.
    const double cases[] = {0.0,
                            0.004,
                            -0.01,
                            -0.0,
                            10000000000000.00,
                            std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            1e300};
    for (double amount : cases)
        EXPECT_TRUE(AmountToChMoney(amount).isEmpty()) << amount;
}

}  // namespace
