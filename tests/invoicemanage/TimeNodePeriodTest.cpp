/*
 * Checks how the labels of a time tree become a TimeNodePeriod of three strings. PeriodOfTimeNode
 * reads one label by character position, while PeriodOfExportNode goes by depth and also needs the
 * parent's label. Whole values are compared, so a field left empty counts too.
 */
#include "invoicemanage/TimeNodePeriod.h"

#include <gtest/gtest.h>

TEST(TimeNodePeriod, ReadsYearAndMonthByPosition)
{
    struct Case {
        QString text;
        bool root;
        TimeNodePeriod expected;
    };
    // The first four characters are the year, the fifth is skipped and the last dropped, so
    // "2024-05" leaves "0" as its month.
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

TEST(TimeNodePeriod, AnExportedNodeIsReadByItsDepth)
{
    struct Case {
        int depth;
        QString text;
        QString parent;
        TimeNodePeriod expected;
    };
    // At depth 3 the year has to come from the parent, and the third field is what follows the
    // first dot: "5.1.2" gives "1.2". The same texts at depth 4 give nothing.
    const std::vector<Case> cases = {
        {1, QStringLiteral("全部数据"), QString(), {}},
        {2, QStringLiteral("2024年5月"), QStringLiteral("全部数据"), {"2024", "5", ""}},
        {3, QStringLiteral("5.17"), QStringLiteral("2024年5月"), {"2024", "5", "17"}},
        {3, QStringLiteral("5.1.2"), QStringLiteral("2024年5月"), {"2024", "5", "1.2"}},
        {3, QStringLiteral("5"), QStringLiteral("2024年5月"), {"2024", "5", ""}},
        {4, QStringLiteral("5.17"), QStringLiteral("2024年5月"), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PeriodOfExportNode(c.depth, c.text, c.parent), c.expected) << c.depth << c.text.toStdString();
}
