// The real program under Xvfb against the demo stand-in: the cashier, whose first page is
// 我的报销单, picks a company, its current month, a general bill (both tabs) and the travel bill
// still being written, and edits its 出差事由; after leaving the page twice, Down moves on from
// the bill he had chosen. Screenshots "my-reimburse-navigator-*.png".

#include "CashierEndToEnd.h"
#include "support/Waits.h"

namespace {

using namespace e2etest;

// The faces of the bill form view's two tabs, which stand beside the list's header, and of the
// form's cells that take typing (the topmost is the travel form's 出差事由).
constexpr QRgb kTabFace = qRgb(0xEF, 0xEF, 0xEF);
constexpr QRgb kTypingCell = qRgb(0xC8, 0xFF, 0xFF);
// A blank place of the form beside its title, from the tabs' bottom-left corner.
const QPoint kFormBlank(37, 36);

class MyReimburseEndToEndTest : public CashierEndToEndTest
{
protected:
    // The tabs 报销单表 and 报销明细表 of the bill form view beside the invoice list, side by side;
    // empty when they do not show.
    QRect formTabs()
    {
        const QRect list = invoiceListHeader();
        if (list.isNull()) return {};
        return FindColourBounds(grabScreen(), kTabFace, QRect(list.right() + 1, list.top() - 40, 400, 40));
    }
    // The bill form view below its tabs.
    static QRect FormArea(const QRect& tabs) { return QRect(tabs.left() - 3, tabs.bottom() + 1, 1920 - tabs.left() + 3, 1080 - tabs.bottom() - 1); }
    // The topmost cell of the form that takes typing, in the form view; empty when none shows.
    static QRect FirstTypingCell(const QImage& screen, const QRect& form)
    {
        const QRect cells = FindColourBounds(screen, kTypingCell, form);
        return cells.isNull() ? QRect() : FindColourBounds(screen, kTypingCell, QRect(form.left(), cells.top(), form.width(), 16));
    }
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
    // Whether the bill tree draws the row under the opened month as the chosen one.
    static bool drawnChosen(const QImage& screen, int row)
    {
        const QRect folder = FirstMonthFolder(screen);
        if (folder.isNull()) return false;
        const QRect band(folder.left(), BillPlace(folder, row).y() - 6, 120, 12);
        return !FindColourBounds(screen, kChosenRow, band).isEmpty();
    }
    // The colour of the chosen row of the navigator's trees.
    static constexpr QRgb kChosenRow = qRgb(0, 51, 153);
    // Leaves the page for its neighbour on the toolbar and comes back with no click inside the
    // page, twice, each time until the page has shown the bill it showed before again; false
    // when it did not.
    bool leaveAndComeBackTwice(int shownBill)
    {
        for (int round = 0; round < 2; ++round) {
            clickAt(kUserManageButton.x(), kUserManageButton.y());
            if (!waitForStill()) return false;
            const size_t reads = count("/agent/bill/invoice/getReim");
            clickAt(kMyReimburseButton.x(), kMyReimburseButton.y());
            if (!testsupport::WaitUntil([&] { return count("/agent/bill/invoice/getReim") > reads; })) return false;
            if (lastSent("/agent/bill/invoice/getReim", "bid") != std::to_string(shownBill)) return false;
            if (!waitForStill()) return false;
        }
        return true;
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
            const QRect tabs = formTabs();
            ASSERT_FALSE(tabs.isNull()) << "no form tabs beside the invoice list";
            const QPoint detailTab(tabs.left() + 3 * tabs.width() / 4, tabs.center().y());
            ASSERT_TRUE(clickAndWaitForRedrawn(detailTab, FormArea(tabs))) << "the detail tab did not show";
            screenshot(QStringLiteral("my-reimburse-navigator-general-detail.png"));
            clickAt(tabs.left() + tabs.width() / 4, tabs.center().y());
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
    const QRect tabs = formTabs();
    ASSERT_FALSE(tabs.isNull()) << "no form tabs beside the invoice list";
    const QRect reasonCell = FirstTypingCell(grabScreen(), FormArea(tabs));
    ASSERT_FALSE(reasonCell.isNull()) << "no 出差事由 to type in";
    ASSERT_TRUE(clickAndWaitForRedrawn(reasonCell.center())) << "the cell did not open for typing";
    key(QStringLiteral("ctrl+a"));
    typeText(QStringLiteral("visit"));
    clickAt(tabs.left() + kFormBlank.x(), tabs.bottom() + kFormBlank.y());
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

TEST_F(MyReimburseEndToEndTest, DownMovesOnFromTheChosenBillAfterThePageWasLeftTwice)
{
    ChildProcess program;
    ASSERT_TRUE(openCashiersMonth(program)) << "the cashier's month did not open";
    ASSERT_GE(monthBills(), 2) << "the demo month needs two bills";
    // The second bill first, to know it and its title; then the first one is chosen.
    const int second = openBill(1);
    ASSERT_NE(second, 0) << "the second bill did not load";
    const QImage secondTitle = grabScreen().copy(kTitleText);
    const int first = openBill(0);
    ASSERT_NE(first, 0) << "the first bill did not load";
    ASSERT_NE(first, second);

    ASSERT_TRUE(leaveAndComeBackTwice(first)) << "the page did not come back with the bill chosen";
    screenshot(QStringLiteral("my-reimburse-navigator-shown-again.png"));
    EXPECT_TRUE(drawnChosen(grabScreen(), 0)) << "the chosen bill is not drawn chosen";

    // The keys go wherever the page put the keyboard: Down chooses the next bill and shows it.
    const size_t reads = count("/agent/bill/invoice/getReim");
    key(QStringLiteral("Down"));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return count("/agent/bill/invoice/getReim") > reads; })) << "Down loaded no bill";
    EXPECT_EQ(lastSent("/agent/bill/invoice/getReim", "bid"), std::to_string(second));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return grabScreen().copy(kTitleText) == secondTitle; }))
        << "the title strip does not name the next bill";
    screenshot(QStringLiteral("my-reimburse-navigator-down-after-switching.png"));
    const QImage moved = grabScreen();
    EXPECT_TRUE(drawnChosen(moved, 1)) << "the next bill is not drawn chosen";
    EXPECT_FALSE(drawnChosen(moved, 0)) << "the bill left is still drawn chosen";
    closeProgram(program);
}

}  // namespace
