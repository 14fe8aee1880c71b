// The real program under Xvfb against the demo stand-in: the cashier opens a bill of every state
// in the current month of his second company, and each shows its state stamp floating over the
// title strip. Screenshots "my-reimburse-stamp-<state>.png".

#include "CashierEndToEnd.h"

#include "standin/model/Users.h"
#include "support/Waits.h"

#include <set>

namespace {

using namespace e2etest;


// Pixels of red and of green ink in the area, as the stamp shows them over the strip's white.
std::pair<int, int> InkPixels(const QImage& screen, const QRect& area)
{
    int red = 0;
    int green = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = screen.pixelColor(x, y);
            red += c.red() > 180 && c.red() - c.green() > 60 && c.red() - c.blue() > 50;
            green += c.green() > 120 && c.green() - c.red() > 40 && c.green() - c.blue() > 20;
        }
    }
    return {red, green};
}

class BillStampEndToEndTest : public CashierEndToEndTest
{
protected:
    int stateOf(int bid)
    {
        return service.context().model.read([&](const standin::model::ModelData& data) {
            const standin::model::Bill* bill = data.bills.find(bid);
            return bill ? bill->state : 0;
        });
    }
    // Brings one of the bills the cashier entered of every state into the current month of his
    // second company; the number of his bills there.
    int billsOfEveryStateThisMonth()
    {
        const QDate today = QDate::currentDate();
        return service.context().model.write([&](standin::model::ModelData& data) {
            int cashier = 0;
            for (const standin::model::User* user : data.users.all()) {
                if (user->mobile == "13900000005") cashier = user->uid;
            }
            std::vector<int> mine;
            for (const standin::model::Bill* bill : data.bills.all()) {
                if (bill->subId == cashier && bill->orgId == kSecondCompanyId) mine.push_back(bill->bid);
            }
            std::set<int> used;
            for (int state = 1; state <= 4; ++state) {
                standin::model::Bill* chosen = nullptr;
                for (int bid : mine) {
                    standin::model::Bill* bill = data.bills.find(bid);
                    if (!used.count(bid) && bill->state == state) chosen = bill;
                }
                for (int bid : mine) {
                    if (!chosen && !used.count(bid)) chosen = data.bills.find(bid);
                }
                if (!chosen) break;
                used.insert(chosen->bid);
                chosen->state = state;
                chosen->year = today.year();
                chosen->month = today.month();
            }
            int thisMonth = 0;
            for (int bid : mine) {
                const standin::model::Bill* bill = data.bills.find(bid);
                thisMonth += bill->year == today.year() && bill->month == today.month();
            }
            return thisMonth;
        });
    }
};

TEST_F(BillStampEndToEndTest, EveryBillStateShowsItsStampOverTheTitle)
{
    const int bills = billsOfEveryStateThisMonth();
    ASSERT_GE(bills, 4);
    ChildProcess program;
    ASSERT_TRUE(openCashiersMonth(program)) << "the cashier's month did not open";

    std::set<int> seen;
    for (int row = 0; row < bills && seen.size() < 4; ++row) {
        const int bid = openBill(row);
        ASSERT_NE(bid, 0) << "row " << row;
        const int state = stateOf(bid);
        if (state < 1 || state > 4 || seen.count(state)) continue;
        seen.insert(state);
        const QString name = QStringLiteral("my-reimburse-stamp-%1.png").arg(state);
        screenshot(name);
        const QImage screen(ScreenshotFolder() + QLatin1Char('/') + name);
        ASSERT_FALSE(screen.isNull());
        // The title strip spans the bill's panes from the left of the invoice list to the window's
        // edge; the stamp stands from 65 % of its width, between the strip's words and the form's
        // buttons.
        const QRect list = invoiceListHeader();
        ASSERT_FALSE(list.isNull()) << "no invoice list beside bill " << bid;
        const int stampLeft = list.left() + static_cast<int>(0.65 * (screen.width() - list.left()));
        const QRect stampArea(stampLeft - 20, 95, 170, 150);
        const auto [red, green] = InkPixels(screen, stampArea);
        if (state == 4) {
            EXPECT_GT(green, 200) << "approved bill " << bid;
            EXPECT_LT(red, 20) << "approved bill " << bid;
        } else {
            EXPECT_GT(red, 200) << "bill " << bid << " of state " << state;
            EXPECT_LT(green, 20) << "bill " << bid << " of state " << state;
        }
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4}));
    clickAt(kMainWindowClose.x(), kMainWindowClose.y());
    program.process.waitForFinished(testsupport::kPatientMs);
}

}  // namespace
