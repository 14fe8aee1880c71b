// The month texts of the bill navigator and the order in which a month's bills are inserted.

#include "reimburse/BillMonthTexts.h"

#include <gtest/gtest.h>

namespace {

TEST(BillMonthTexts, MonthListsSplitAtHashAndMonthsAtTheirFirstDash)
{
    EXPECT_TRUE(SplitBillMonths(QString()).empty());
    EXPECT_EQ(SplitBillMonths(QStringLiteral("2021-6#2021-7")), (std::vector<QString>{"2021-6", "2021-7"}));
    EXPECT_EQ(SplitBillMonths(QStringLiteral("2021-6##2021-7")), (std::vector<QString>{"2021-6", "", "2021-7"}));

    struct Case
    {
        const char* text;
        bool split;
        const char* year;
        const char* month;
    };
    const Case cases[] = {
        {"2021-6", true, "2021", "6"},
        {"2021-12", true, "2021", "12"},
        {"2021-6-1", true, "2021", "6-1"},  // at the first dash only
        {"-6", true, "", "6"},
        {"2021-", true, "2021", ""},
        {"2021年6月", false, "keep", "keep"},
        {"", false, "keep", "keep"},
    };
    for (const Case& c : cases) {
        QString year = QStringLiteral("keep");
        QString month = QStringLiteral("keep");
        EXPECT_EQ(SplitBillMonth(QString::fromUtf8(c.text), year, month), c.split) << c.text;
        EXPECT_EQ(year, QString::fromUtf8(c.year)) << c.text;
        EXPECT_EQ(month, QString::fromUtf8(c.month)) << c.text;
    }
}

TEST(BillMonthTexts, RunsOfOneStateAreReversedInTheirPlaces)
{
    struct Case
    {
        std::vector<int> states;
        QString order;  // bills are named a, b, c … in the answer's order
    };
    const Case cases[] = {
        {{1, 1, 2}, "bac"},
        {{1, 1, 1, 2, 3, 3}, "cbadfe"},
        {{2, 1, 2}, "abc"},
        {{4}, "a"},
        {{}, ""},
        {{3, 3, 3, 3}, "dcba"},
    };
    for (const Case& c : cases) {
        std::vector<ReimbBillInfo> bills;
        for (size_t i = 0; i < c.states.size(); ++i) {
            ReimbBillInfo bill;
            bill.billName = QChar(QLatin1Char(static_cast<char>('a' + i)));
            bill.reimbursementStateCode = c.states[i];
            bills.push_back(bill);
        }
        ReverseStateRuns(bills);
        QString order;
        for (const ReimbBillInfo& bill : bills)
            order += bill.billName;
        EXPECT_EQ(order, c.order) << c.order.toStdString();
    }
}

// The bills listed before go back into the order they were listed in, in the places they take
// in the new order; a bill new to the list keeps its place.
TEST(BillMonthTexts, BillsListedBeforeKeepTheirOrder)
{
    struct Case
    {
        std::vector<int> now;    // bids in the new order
        std::vector<int> shown;  // bids as listed before
        std::vector<int> kept;
    };
    const Case cases[] = {
        {{32, 31}, {31, 32}, {31, 32}},
        {{33, 32, 31}, {31, 32}, {33, 31, 32}},
        {{32, 33, 31}, {31, 40, 32}, {31, 33, 32}},  // 40 has left the month
        {{31, 32}, {}, {31, 32}},
        {{}, {31}, {}},
    };
    for (const Case& c : cases) {
        std::vector<ReimbBillInfo> bills;
        for (const int bid : c.now) {
            ReimbBillInfo bill;
            bill.bid = bid;
            bills.push_back(bill);
        }
        KeepShownOrder(bills, c.shown);
        std::vector<int> order;
        for (const ReimbBillInfo& bill : bills)
            order.push_back(bill.bid);
        EXPECT_EQ(order, c.kept);
    }
}

}  // namespace
