#include "invoicemanage/TimeNodePeriod.h"

#include <gtest/gtest.h>

TEST(TimeNodePeriod, ReadsYearAndMonthByPosition)
{
    struct Case {
        QString text;
        bool root;
        TimeNodePeriod expected;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("2024年5月"), false, {"2024", "5", ""}},
        {QStringLiteral("2024年12月"), false, {"2024", "12", ""}},
        {QStringLiteral("2024-05"), false, {"2024", "0", ""}},  // the last character never belongs to the month
        {QStringLiteral("2024"), false, {"2024", "", ""}},
        {QStringLiteral("24"), false, {"24", "", ""}},
        {QString(), false, {}},
        {QStringLiteral("全部数据"), true, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(PeriodOfTimeNode(c.text, c.root), c.expected) << c.text.toStdString();
}
