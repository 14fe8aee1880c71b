// 报销单审核's navigator on the screen the test runs on, and (through ctest) a 1366 x 768 laptop
// screen and a 1600 x 1000 screen with the desktop at 100 %, 150 % and 200 %, in the room the main
// window gives a page: its months showed "2026" and its bills one character, its companies four;
// later two bills alike in their first characters showed alike, cut at the tree's edge without "…".

#include "ReviewWorkAreaFixture.h"

#include "shell/CParvaneSysAgentView.h"
#include "shell/CViewToolBar.h"
#include "support/DialogOnScreen.h"
#include "support/SheetOnScreen.h"
#include "support/TreeNamesOnScreen.h"

#include <QScreen>
#include <QStatusBar>

using namespace reimbtest;

namespace {

class DesktopScaleReviewNavigatorNames : public ReviewWorkAreaTest
{
};

TEST_F(DesktopScaleReviewNavigatorNames, TheMonthsShowWholeAndEachBillAndCompanyWholeOrInATip)
{
    setCompanies(R"([{"orgId":11,"orgName":"武汉楚天建材有限公司"},{"orgId":12,"orgName":"南京嘉木餐饮管理有限公司"},)"
                 R"({"orgId":13,"orgName":"C公司"}])");
    setMonths("2026-12#2026-11", R"({"2026-12":{"val":2},"2026-11":{"val":2}})");
    setBills("2026-12", "[" + BillJson(51, "2026年12月费用报销", 2) + "," + BillJson(52, "2026年12月费用报销（2）", 2) + "]");
    const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
    QStatusBar bar;
    const QSize page(workArea.width(),
                     workArea.height() - CParvaneSysAgentView::ToolbarHeight(workArea.height()) - bar.sizeHint().height());
    review = std::make_unique<CDlgExpenseMgrWorkArea>(QRect(QPoint(0, 0), page), nullptr);
    review->resize(page);
    review->show();
    ASSERT_TRUE(review->OnCreate());
    waitForReviewLoads();
    QTreeWidget* bills = rnav()->m_treeBill;
    ASSERT_NE(rmonth("2026-12"), nullptr);
    bills->expandItem(rmonth("2026-12"));
    waitForReviewLoads();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return rmonth("2026-12")->childCount() == 2; }));
    // The trees measure their names on a zero timer and then ask for a new layout.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    SCOPED_TRACE(testsupport::ScreenName(*review->screen()));

    // As opened, dragged as narrow as it goes and dragged wide: the splitter still moves.
    const int wide = std::max(review->width() / 2, rnav()->minimumSizeHint().width() + 40);
    for (const int dragged : {0, 10, wide}) {
        SCOPED_TRACE("splitter dragged towards " + std::to_string(dragged));
        if (dragged > 0) {
            DragNavigatorTo(rnav(), dragged);
        }
        if (dragged == wide) {
            EXPECT_NEAR(rnav()->width(), wide, 8);
        }
        // Dragged narrow, the splitter stops where the bills' names show whole, unless the
        // navigator reached its cap: there a name is cut with "…".
        const bool atMost = rnav()->width() + 2 >= rnav()->NamesWidthCap();
        EXPECT_EQ(testsupport::ExpectNamesWholeOrTipped(*bills, dragged == 10 && !atMost ? 1 : 0), 4);
        EXPECT_EQ(testsupport::ExpectNamesWholeOrTipped(*rnav()->m_treeCompany, -1), 3);
        // Without the commands, within two fifths of the window: the bill's invoices and form keep
        // the rest.
        if (dragged != wide) {
            EXPECT_LE(rnav()->width(), review->width() * 2 / 5);
        }
    }
}

// With a bill open the navigator gave way for the forms: the bills of a month read alike, their
// own parts cut away.
TEST_F(DesktopScaleReviewNavigatorNames, WithABillOpenEachBillsNameReadsApartFromItsMonthsOthers)
{
    setBillsAlikeInApril(2, 51);
    openReviewPage(ScreenPageSize());
    if (HasFatalFailure())
        return;
    SCOPED_TRACE(testsupport::ScreenName(*review->screen()));
    for (const int bill : {1, 2, 0}) {
        showBill(QStringLiteral("2026-4"), bill);
        SCOPED_TRACE("bill " + std::to_string(bill) + " open beside a navigator " + std::to_string(rnav()->width()) + " wide");
        EXPECT_EQ(testsupport::ExpectNamesApart(*rnav()->m_treeBill, 1), 3);
    }
}

// A bill alone in its month read "20…报销" beside the forms, its kind cut away, and the
// navigator's edge moved between companies with the names their months held.
TEST_F(DesktopScaleReviewNavigatorNames, ABillAloneInItsMonthShowsItsKindAndTheEdgeStaysBetweenCompaniesAndBills)
{
    setCompanies(R"([{"orgId":11,"orgName":"武汉楚天建材有限公司"},{"orgId":12,"orgName":"南京嘉木餐饮管理有限公司"},)"
                 R"({"orgId":13,"orgName":"成都锦程物流有限公司"}])");
    setMonths("2026-12#2026-11", R"({"2026-12":{"val":2},"2026-11":{"val":2}})");
    setBills("2026-12", "[" + BillJson(51, "2026年12月差旅费报销（2）", 2) + "]");
    setBills("2026-11", "[" + BillJson(52, "2026年11月费用报销", 2) + "," + BillJson(53, "2026年11月费用报销（2）", 2) + "]");
    openReviewPage(ScreenPageSize());
    if (HasFatalFailure())
        return;
    SCOPED_TRACE(testsupport::ScreenName(*review->screen()));
    std::vector<std::pair<std::string, int>> edges;
    const auto openBill = [&](const QString& monthText, int index, const std::string& what) {
        showBill(monthText, index);
        rnav()->m_treeBill->expandItem(rmonth(monthText));
        QCoreApplication::processEvents();
        SCOPED_TRACE(what + " open beside a navigator " + std::to_string(rnav()->width()) + " wide");
        EXPECT_GE(testsupport::ExpectNamesApart(*rnav()->m_treeBill, 1, testsupport::MonthStartOfBill), rmonth(monthText)->childCount());
        edges.emplace_back(what, rnav()->x() + rnav()->width());
    };
    openBill(QStringLiteral("2026-12"), 0, "December's one bill");
    openBill(QStringLiteral("2026-11"), 1, "November's second bill");
    // Another company, whose December holds two bills of different kinds.
    setBills("2026-12", "[" + BillJson(54, "2026年12月费用报销", 2) + "," + BillJson(55, "2026年12月差旅费报销", 2) + "]");
    QTreeWidgetItem* other = rnav()->m_treeCompany->topLevelItem(1);
    ASSERT_NE(other, nullptr);
    Click(rnav()->m_treeCompany, other);
    waitForReviewLoads();
    ASSERT_EQ(lastSent("/agent/bill/getBillTimeNode", "orgId"), "12");
    openBill(QStringLiteral("2026-12"), 1, "another company's travel bill beside a general one");
    ASSERT_EQ(edges.size(), 3u);
    for (const auto& [what, edge] : edges)
        EXPECT_NEAR(edge, edges.front().second, 1) << "the navigator's edge with " << what;
}

// The navigator's edge stood further right over a month's list of bills than beside a bill (the
// bill layout gave the forms room the month's list did not plan for): one edge for the page.
TEST_F(DesktopScaleReviewNavigatorNames, TheEdgeStaysWhereItIsBetweenAMonthsListAndItsBills)
{
    setCompanies(R"([{"orgId":11,"orgName":"武汉楚天建材有限公司"},{"orgId":12,"orgName":"南京嘉木餐饮管理有限公司"},)"
                 R"({"orgId":13,"orgName":"成都锦程物流有限公司"}])");
    setMonths("2026-12#2026-11", R"({"2026-12":{"val":2},"2026-11":{"val":2}})");
    setBills("2026-12", "[" + BillJson(51, "2026年12月费用报销", 2) + "," + BillJson(52, "2026年12月差旅费报销", 2) + "]");
    openReviewPage(ScreenPageSize());
    if (HasFatalFailure())
        return;
    SCOPED_TRACE(testsupport::ScreenName(*review->screen()));
    const auto edge = [&] { return rnav()->x() + rnav()->width(); };
    const auto showMonthsList = [&] {
        Click(rnav()->m_treeBill, rmonth(QStringLiteral("2026-12")));
        waitForReviewLoads();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return review->Layout() == CDlgExpenseMgrWorkArea::kQueryLayout; }));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };
    showMonthsList();
    const int monthsEdge = edge();
    for (const int bill : {0, 1}) {
        showBill(QStringLiteral("2026-12"), bill);
        QCoreApplication::processEvents();
        EXPECT_NEAR(edge(), monthsEdge, 1) << "bill " << bill << " beside a navigator " << rnav()->width() << " wide";
    }
    showMonthsList();
    EXPECT_NEAR(edge(), monthsEdge, 1) << "the month's list again";
}

// At 1366 x 768 and 150 % the review page's bills read "差…报销" beside the forms, a numbered one
// "…（2）" alone, the companies "武汉…公司": on a page as wide as a laptop's at 150 % or wider each
// bill under its month shows its kind and number whole, each company what tells it apart.
TEST_F(DesktopScaleReviewNavigatorNames, EveryBillShowsItsKindAndNumberAndEveryCompanyWhatTellsItApart)
{
    setCompanies(R"([{"orgId":11,"orgName":"武汉楚天建材有限公司"},{"orgId":12,"orgName":"南京嘉木餐饮管理有限公司"},)"
                 R"({"orgId":13,"orgName":"成都锦程物流有限公司"},{"orgId":14,"orgName":"杭州青禾贸易有限公司"},)"
                 R"({"orgId":15,"orgName":"苏州明远科技有限公司"},{"orgId":19,"orgName":"武汉长江印务有限公司"}])");
    setMonths("2026-12#2026-11", R"({"2026-12":{"val":2},"2026-11":{"val":2}})");
    setBills("2026-12", "[" + BillJson(51, "2026年12月差旅费报销（2）", 2, 13, 1) + "," + BillJson(52, "2026年12月费用报销", 2) + "," +
                            BillJson(53, "2026年12月费用报销（2）", 2) + "," + BillJson(54, "大图测试单", 2) + "]");
    setBills("2026-11", "[" + BillJson(55, "2026年11月差旅费报销", 2, 13, 1) + "]");
    openReviewPage(ScreenPageSize());
    if (HasFatalFailure())
        return;
    SCOPED_TRACE(testsupport::ScreenName(*review->screen()));
    QTreeWidget& bills = *rnav()->m_treeBill;
    // Each month's bills are read once it is chosen.
    ASSERT_NE(rmonth(QStringLiteral("2026-11")), nullptr);
    Click(&bills, rmonth(QStringLiteral("2026-11")));
    waitForReviewLoads();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return rmonth(QStringLiteral("2026-11"))->childCount() == 1; }));
    for (const int bill : {0, 2}) {
        showBill(QStringLiteral("2026-12"), bill);
        bills.expandItem(rmonth(QStringLiteral("2026-11")));
        waitForReviewLoads();
        // The trees measure their names on a zero timer and then ask for a new layout.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        SCOPED_TRACE("bill " + std::to_string(bill) + " open beside a navigator " + std::to_string(rnav()->width()) + " of a page " +
                     std::to_string(review->width()) + " wide");
        // A page as wide as a laptop's at 150 % or wider has the room for them.
        if (review->width() >= 900) {
            EXPECT_EQ(testsupport::ExpectBillsOwnPartsWhole(bills), 5);
            EXPECT_EQ(testsupport::ExpectNamesKeepWhatTellsThemApart(*rnav()->m_treeCompany), 6);
        }
        for (QTreeWidget* tree : {&bills, rnav()->m_treeCompany})
            testsupport::ExpectNoIdleSidewaysBar(*tree);
    }
    testsupport::SavePageShot(*review, QStringLiteral("review-navigator-names"));
}

}  // namespace
