// The real program under Xvfb against the demo stand-in: the cashier, whose first page is
// 我的报销单, picks a company, its current month, a general bill (both tabs) and the travel bill
// still being written, and edits its 出差事由. Screenshots "my-reimburse-navigator-*.png".

#include "CashierEndToEnd.h"
#include "support/Waits.h"

namespace {

using namespace e2etest;

// The two tabs of the bill form view.
const QPoint kFormTab(1290, 212);
const QPoint kDetailTab(1354, 212);
// The cell 出差事由 of the travel form, and a blank place of the form below it.
const QPoint kTravelReasonCell(1517, 299);
const QPoint kFormBlank(1582, 680);
// The bill form view below its tabs.
const QRect kFormArea(1260, 225, 660, 855);

class MyReimburseEndToEndTest : public CashierEndToEndTest
{
protected:
    // Type and state of the stand-in's bill with that id.
    std::pair<int, int> billKind(const std::string& bid)
    {
        return service.context().model.read([&](const standin::model::ModelData& data) {
            const standin::model::Bill* bill = data.bills.find(std::atoi(bid.c_str()));
            return bill ? std::make_pair(bill->type, bill->state) : std::make_pair(0, 0);
        });
    }
    // The bills the cashier entered for the company in the current month.
    int monthBills()
    {
        const QDate today = QDate::currentDate();
        return service.context().model.read([&](const standin::model::ModelData& data) {
            int found = 0;
            for (const standin::model::Bill* bill : data.bills.all())
                found += bill->subName == "赵磊" && bill->orgId == kSecondCompanyId && bill->year == today.year() &&
                         bill->month == today.month();
            return found;
        });
    }
    // Clicks the bill in that row under the first month; the bill's id once it was loaded, else
    // an empty text.
    std::string openBillRow(int row)
    {
        const int bid = openBill(row);
        return bid == 0 ? std::string() : std::to_string(bid);
    }
};

TEST_F(MyReimburseEndToEndTest, TheCashierBrowsesHisBillsAndEditsATravelDraft)
{
    ChildProcess program;
    ASSERT_TRUE(signInAsDemoUser(program, QStringLiteral("13900000005"))) << "no main window";
    ASSERT_TRUE(testsupport::WaitUntil([&] { return count("/agent/bill/getBill") > 0; })) << "the page asked for no bills";
    screenshot(QStringLiteral("my-reimburse-navigator-start.png"));

    // The second company: its months, the current one chosen and loaded, then opened.
    clickAt(kSecondCompany.x(), kSecondCompany.y());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return lastSent("/agent/bill/getBillTimeNode", "orgId") == "103"; }));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return lastSent("/agent/bill/getBill", "orgId") == "103"; }));
    EXPECT_EQ(lastSent("/agent/bill/getBill", "month"), std::to_string(QDate::currentDate().month()));
    ASSERT_TRUE(openFirstMonth()) << "the month did not open";
    screenshot(QStringLiteral("my-reimburse-navigator-month.png"));

    // The month's bills in the tree's order, until a general bill and the travel draft were seen.
    bool sawGeneral = false;
    int travelRow = -1;
    int shownRow = -1;
    std::string travelBid;
    for (int row = 0; row < monthBills() && (!sawGeneral || travelRow < 0); ++row) {
        const std::string bid = openBillRow(row);
        ASSERT_FALSE(bid.empty()) << "row " << row << " loaded no bill";
        shownRow = row;
        const auto [type, state] = billKind(bid);
        if (type == standin::model::kGeneralBill && !sawGeneral) {
            sawGeneral = true;
            screenshot(QStringLiteral("my-reimburse-navigator-general.png"));
            ASSERT_TRUE(clickAndWaitForRedrawn(kDetailTab, kFormArea)) << "the detail tab did not show";
            screenshot(QStringLiteral("my-reimburse-navigator-general-detail.png"));
            clickAt(kFormTab.x(), kFormTab.y());
        } else if (type == standin::model::kTravelBill && state == standin::model::kNotSubmitted && travelRow < 0) {
            travelRow = row;
            travelBid = bid;
        }
    }
    ASSERT_TRUE(sawGeneral);
    ASSERT_GE(travelRow, 0);

    // 出差事由 of the draft is edited in place and saved when the click goes elsewhere; the
    // navigator then reads the bill's month again.
    // A click on the bill shown would not load it again.
    if (travelRow != shownRow) {
        ASSERT_EQ(openBillRow(travelRow), travelBid);
    }
    screenshot(QStringLiteral("my-reimburse-navigator-travel.png"));
    const size_t monthReads = count("/agent/bill/getBill");
    ASSERT_TRUE(clickAndWaitForRedrawn(kTravelReasonCell)) << "the cell did not open for typing";
    key(QStringLiteral("ctrl+a"));
    typeText(QStringLiteral("visit"));
    clickAt(kFormBlank.x(), kFormBlank.y());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return count("/agent/bill/invoice/updateSubsidy") > 0; }))
        << "the edit was not saved";
    EXPECT_EQ(lastSent("/agent/bill/invoice/updateSubsidy", "bid"), travelBid);
    EXPECT_EQ(lastSent("/agent/bill/invoice/updateSubsidy", "subsidy"), "visit");
    EXPECT_TRUE(testsupport::WaitUntil([&] { return count("/agent/bill/getBill") > monthReads; }));
    screenshot(QStringLiteral("my-reimburse-navigator-travel-edited.png"));
    for (const char* name : {"start", "month", "general", "general-detail", "travel", "travel-edited"}) {
        EXPECT_TRUE(QFileInfo::exists(ScreenshotFolder() + QStringLiteral("/my-reimburse-navigator-%1.png").arg(QLatin1String(name))))
            << name;
    }
    clickAt(kMainWindowClose.x(), kMainWindowClose.y());
    program.process.waitForFinished(testsupport::kPatientMs);
}

}  // namespace
