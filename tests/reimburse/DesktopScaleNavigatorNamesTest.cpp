// 我的报销单's navigator on the screen the test runs on, and (through ctest) a 1366 x 768 laptop
// screen and a 1600 x 1000 screen with the desktop at 100 %, 150 % and 200 %, in the room the main
// window gives a page: the months' names showed "2026…" and the bills' names were cut without a
// word of the rest; later 2026年12月费用报销 and 2026年12月费用报销（2） showed alike, cut at the tree's
// edge without "…", while the pane could still have widened.

#include "ExpenseWorkAreaFixture.h"

#include "shell/CParvaneSysAgentView.h"
#include "shell/CViewToolBar.h"
#include "support/DialogOnScreen.h"
#include "support/SheetOnScreen.h"
#include "support/TreeNamesOnScreen.h"

#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>

#include <map>

using namespace reimbtest;

namespace {

class DesktopScaleNavigatorNames : public ExpenseWorkAreaTest
{
protected:
    // The room the main window gives a page on this screen.
    static QSize PageSize()
    {
        const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
        QStatusBar bar;
        return {workArea.width(), workArea.height() - CParvaneSysAgentView::ToolbarHeight(workArea.height()) - bar.sizeHint().height()};
    }
    // The companies of the demo's longest names.
    void setDemoCompanies()
    {
        setCompanies(R"([{"orgId":11,"orgName":"武汉楚天建材有限公司"},{"orgId":12,"orgName":"南京嘉木餐饮管理有限公司"},)"
                     R"({"orgId":13,"orgName":"成都锦程物流有限公司"}])");
    }
    // Chooses the month (whose bills are read once it is chosen), shows its bills and opens one.
    void openBillOf(const QString& monthText, int index)
    {
        ASSERT_NE(month(monthText), nullptr);
        if (month(monthText) != nav()->m_treeBill->currentItem())
            Click(nav()->m_treeBill, month(monthText));
        nav()->m_treeBill->expandItem(month(monthText));
        waitForMonthLoads();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return month(monthText)->childCount() > index; }));
        chooseBillOf(monthText, index);
        ASSERT_EQ(area->Layout(), CDlgExpenseWorkArea::kBillLayout);
        QCoreApplication::processEvents();
    }
    // Chooses the company of that row in the company tree.
    void chooseCompany(int row, const std::string& orgId)
    {
        QTreeWidgetItem* company = nav()->m_treeCompany->topLevelItem(row);
        ASSERT_NE(company, nullptr);
        if (company != nav()->m_treeCompany->currentItem())
            Click(nav()->m_treeCompany, company);
        waitForMonthLoads();
        ASSERT_EQ(lastSent("/agent/bill/getBillTimeNode", "orgId"), orgId);
    }
};

TEST_F(DesktopScaleNavigatorNames, TheMonthsShowWholeAndEachBillAndCompanyWholeOrInATip)
{
    setCompanies(R"([{"orgId":11,"orgName":"武汉楚天建材有限公司"},{"orgId":12,"orgName":"南京嘉木餐饮管理有限公司"},)"
                 R"({"orgId":13,"orgName":"C公司"}])");
    setMonths("2026-12#2026-11", R"({"2026-12":{"val":1},"2026-11":{"val":1}})");
    setBills("2026-12", "[" + BillJson(31, "2026年12月费用报销", 1) + "," + BillJson(32, "2026年12月费用报销（2）", 1) + "]");
    open(PageSize());
    QTreeWidget* bills = nav()->m_treeBill;
    ASSERT_NE(month("2026-12"), nullptr);
    bills->expandItem(month("2026-12"));
    waitForMonthLoads();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return month("2026-12")->childCount() == 2; }));
    // The trees measure their names on a zero timer and then ask for a new layout.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    SCOPED_TRACE(testsupport::ScreenName(*area->screen()));

    // As opened, dragged as narrow as it goes and dragged wide: the splitter still moves.
    const int wide = std::max(area->width() / 2, nav()->minimumSizeHint().width() + 40);
    for (const int dragged : {0, 10, wide}) {
        SCOPED_TRACE("splitter dragged towards " + std::to_string(dragged));
        if (dragged > 0) {
            DragNavigatorTo(nav(), dragged);
        }
        if (dragged == wide) {
            EXPECT_NEAR(nav()->width(), wide, 8);
        }
        // The months' names show whole; a bill's name too long for the tree (dragged narrow, the
        // splitter stops where names still read, not where they show whole) is cut with "…".
        EXPECT_EQ(testsupport::ExpectNamesWholeOrTipped(*bills, 0), 4);
        EXPECT_EQ(testsupport::ExpectNamesWholeOrTipped(*nav()->m_treeCompany, -1), 3);
    }
}

// With a bill open the navigator gave way for the form down to three characters of a name: at
// 1366 x 768 and 150 % every bill of a month read "20…报销", and 2026年4月费用报销（2） "…报…)".
TEST_F(DesktopScaleNavigatorNames, WithABillOpenEachBillsNameReadsApartFromItsMonthsOthers)
{
    setBillsAlikeInApril(1, 31);
    open(PageSize());
    ASSERT_NE(month("2026-4"), nullptr);
    nav()->m_treeBill->expandItem(month("2026-4"));
    waitForMonthLoads();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return month("2026-4")->childCount() == 3; }));
    SCOPED_TRACE(testsupport::ScreenName(*area->screen()));
    for (const int bill : {1, 2, 0}) {
        chooseBillOf(QStringLiteral("2026-4"), bill);
        ASSERT_EQ(area->Layout(), CDlgExpenseWorkArea::kBillLayout);
        SCOPED_TRACE("bill " + std::to_string(bill) + " open beside a navigator " + std::to_string(nav()->width()) + " wide");
        EXPECT_EQ(testsupport::ExpectNamesApart(*nav()->m_treeBill, 1), 3);
    }
}

// A bill alone in its month read "20…报销" beside the form at 1366 x 768 and 150 %, its kind cut
// away; and the navigator's edge moved between companies (it gave way no further than the names
// their months held needed), which cost the form its room beside the wider ones.
TEST_F(DesktopScaleNavigatorNames, ABillAloneInItsMonthShowsItsKindAndTheEdgeStaysBetweenCompaniesAndBills)
{
    setDemoCompanies();
    setMonths("2026-12#2026-11", R"({"2026-12":{"val":1},"2026-11":{"val":1}})");
    setBills("2026-12", "[" + BillJson(31, "2026年12月差旅费报销（2）", 1) + "]");
    setBills("2026-11", "[" + BillJson(32, "2026年11月费用报销", 1) + "," + BillJson(33, "2026年11月费用报销（2）", 1) + "]");
    open(PageSize());
    SCOPED_TRACE(testsupport::ScreenName(*area->screen()));
    std::vector<std::pair<std::string, int>> edges;
    const auto openBill = [&](const QString& monthText, int index, const std::string& what) {
        openBillOf(monthText, index);
        SCOPED_TRACE(what + " open beside a navigator " + std::to_string(nav()->width()) + " wide");
        EXPECT_GE(testsupport::ExpectNamesApart(*nav()->m_treeBill, 1, testsupport::MonthStartOfBill), month(monthText)->childCount());
        edges.emplace_back(what, nav()->x() + nav()->width());
    };
    openBill(QStringLiteral("2026-12"), 0, "December's one bill");
    openBill(QStringLiteral("2026-11"), 1, "November's second bill");
    // Another company, whose December holds two bills of different kinds.
    setBills("2026-12", "[" + BillJson(34, "2026年12月费用报销", 1) + "," + BillJson(35, "2026年12月差旅费报销", 1) + "]");
    chooseCompany(1, "12");
    openBill(QStringLiteral("2026-12"), 1, "another company's travel bill beside a general one");
    ASSERT_EQ(edges.size(), 3u);
    for (const auto& [what, edge] : edges)
        EXPECT_NEAR(edge, edges.front().second, 1) << "the navigator's edge with " << what;
}

// At 1366 x 768 and 150 % the navigator's edge stood at 536 px over a month's list of bills and at
// 355 beside a bill (473 and 389 at 1920 x 1080), and beside a bill the company pane's 175 px
// drew three companies "导入…公司" and two "武汉…公司", and a month's two 费用报销 bills "费…报销"
// beside "报…2)": the edge stays where it is between the month's list and its bills, and every
// company and bill is drawn apart from its siblings.
TEST_F(DesktopScaleNavigatorNames, CompaniesAndBillsReadApartBesideABillAndTheEdgeStaysWithTheMonthsList)
{
    setCompanies(R"([{"orgId":11,"orgName":"武汉楚天建材有限公司"},{"orgId":12,"orgName":"南京嘉木餐饮管理有限公司"},)"
                 R"({"orgId":13,"orgName":"成都锦程物流有限公司"},{"orgId":14,"orgName":"杭州青禾贸易有限公司"},)"
                 R"({"orgId":15,"orgName":"苏州明远科技有限公司"},{"orgId":16,"orgName":"导入测试甲有限公司"},)"
                 R"({"orgId":17,"orgName":"导入测试乙有限公司"},{"orgId":18,"orgName":"导入样本丙有限公司"},)"
                 R"({"orgId":19,"orgName":"武汉长江印务有限公司"}])");
    setMonths("2026-4#2026-3", R"({"2026-4":{"val":1},"2026-3":{"val":1}})");
    setBills("2026-4", "[" + BillJson(31, "2026年4月差旅费报销", 1, 13, 1) + "," + BillJson(32, "2026年4月费用报销", 1) + "," +
                           BillJson(33, "2026年4月费用报销（2）", 1) + "]");
    open(PageSize());
    SCOPED_TRACE(testsupport::ScreenName(*area->screen()));
    const auto edge = [&] { return nav()->x() + nav()->width(); };
    const auto showMonthsList = [&] {
        Click(nav()->m_treeBill, month(QStringLiteral("2026-4")));
        waitForMonthLoads();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return area->Layout() == CDlgExpenseWorkArea::kQueryLayout; }));
        // The trees measure their names on a zero timer and then ask for a new layout.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };
    showMonthsList();
    const int monthsEdge = edge();
    for (const int bill : {0, 1, 2}) {
        openBillOf(QStringLiteral("2026-4"), bill);
        SCOPED_TRACE("bill " + std::to_string(bill) + " open beside a navigator " + std::to_string(nav()->width()) + " wide");
        EXPECT_NEAR(edge(), monthsEdge, 1) << "the edge over the month's list of bills";
        EXPECT_EQ(testsupport::ExpectNamesApart(*nav()->m_treeBill, 1, testsupport::MonthStartOfBill), 3);
        QTreeWidget& companies = *nav()->m_treeCompany;
        std::map<QString, QString> drawn;
        for (int row = 0; row < companies.topLevelItemCount(); ++row) {
            const QModelIndex index = companies.model()->index(row, 0);
            companies.scrollTo(index);
            const QString shown = testsupport::DrawnItemText(companies, index);
            const auto [alike, first] = drawn.emplace(shown, index.data().toString());
            EXPECT_TRUE(first) << index.data().toString().toStdString() << " drawn as " << shown.toStdString() << " like "
                               << alike->second.toStdString() << " in a tree " << companies.width() << " wide";
        }
    }
    showMonthsList();
    EXPECT_NEAR(edge(), monthsEdge, 1) << "the edge over the month's list of bills, again";
}

// At 1366 x 768 and 150 % the travel form of 南京嘉木 and 成都锦程 scrolled sideways ("报销日期: 2026-"
// cut) where the other companies' fitted: the navigator gave way less for their bills' names.
TEST_F(DesktopScaleNavigatorNames, EveryCompanysTravelFormHasTheSameRoomAndNoSidewaysScrollWhereThePageHoldsIt)
{
    setDemoCompanies();
    setMonths("2026-12#2026-4", R"({"2026-12":{"val":1},"2026-4":{"val":1}})");
    // Per company (as the tree lists them), the names of December's bills, the travel bill first.
    const std::vector<std::pair<std::string, std::string>> companies{
        {"13", "[" + BillJson(41, "2026年12月差旅费报销", 1, 13, 1) + "]"},
        {"12", "[" + BillJson(42, "2026年12月差旅费报销", 1, 12, 1) + "," + BillJson(43, "2026年12月费用报销", 1, 12) + "]"},
        {"11", "[" + BillJson(44, "2026年12月差旅费报销（2）", 1, 11, 1) + "," + BillJson(45, "2026年12月费用报销（2）", 1, 11) + "," +
                   BillJson(46, "2026年12月差旅费报销", 1, 11, 1) + "]"},
    };
    setBills("2026-12", companies.front().second);
    open(PageSize());
    SCOPED_TRACE(testsupport::ScreenName(*area->screen()));
    std::vector<int> sideways;
    for (size_t row = 0; row < companies.size(); ++row) {
        setBills("2026-12", companies[row].second);
        chooseCompany(static_cast<int>(row), companies[row].first);
        openBillOf(QStringLiteral("2026-12"), 0);
        SCOPED_TRACE("company " + companies[row].first + ", navigator " + std::to_string(nav()->width()) + " wide");
        CViewExpenseShowTable& view = *area->FormView();
        QAbstractScrollArea* pane = testsupport::ScrollingAncestor(&view, Qt::Horizontal);
        const int across = view.MainPage()->horizontalScrollBar()->maximum() + (pane ? pane->horizontalScrollBar()->maximum() : 0);
        // A page of 1000 program pixels across holds the form beside the navigator (a laptop's at
        // 150 % gives the navigator's names their room first).
        if (area->width() >= 1000) {
            EXPECT_EQ(across, 0) << "the travel form scrolls sideways";
        }
        sideways.push_back(across);
    }
    for (const int across : sideways)
        EXPECT_EQ(across, sideways.front());
}

// The companies of the demo, as the tree lists them.
const char* const kDemoCompanies =
    R"([{"orgId":11,"orgName":"武汉楚天建材有限公司"},{"orgId":12,"orgName":"南京嘉木餐饮管理有限公司"},)"
    R"({"orgId":13,"orgName":"成都锦程物流有限公司"},{"orgId":14,"orgName":"杭州青禾贸易有限公司"},)"
    R"({"orgId":15,"orgName":"苏州明远科技有限公司"},{"orgId":16,"orgName":"导入测试甲有限公司"},)"
    R"({"orgId":17,"orgName":"导入测试乙有限公司"},{"orgId":18,"orgName":"导入样本丙有限公司"},)"
    R"({"orgId":19,"orgName":"武汉长江印务有限公司"}])";

// At 1366 x 768 and 150 % every bill beside the form read "差…报销" or "费…报销", a numbered one
// "…（2）" alone, a bill its user named "大…单", the companies "武汉…公司" twice; with two months
// open a sideways bar under the names moved nothing. On a page as wide as a laptop's at 150 % or
// wider, each bill under its month shows what it has of its own whole (its kind and number), each
// company its name up to the character that tells it from the others and beyond, and a tree shows
// a sideways bar only where it moves something.
TEST_F(DesktopScaleNavigatorNames, EveryBillShowsItsKindAndNumberAndEveryCompanyWhatTellsItApart)
{
    setCompanies(kDemoCompanies);
    setMonths("2026-12#2026-11", R"({"2026-12":{"val":1},"2026-11":{"val":1}})");
    setBills("2026-12", "[" + BillJson(31, "2026年12月差旅费报销", 1, 13, 1) + "," + BillJson(32, "2026年12月差旅费报销（2）", 1, 13, 1) +
                            "," + BillJson(33, "2026年12月费用报销", 1) + "," + BillJson(34, "2026年12月费用报销（2）", 1) + "," +
                            BillJson(35, "大图测试单", 1) + "]");
    setBills("2026-11", "[" + BillJson(36, "2026年11月费用报销", 1) + "," + BillJson(37, "2026年11月差旅费报销", 1, 13, 1) + "]");
    open(PageSize());
    SCOPED_TRACE(testsupport::ScreenName(*area->screen()));
    QTreeWidget& bills = *nav()->m_treeBill;
    // Each month's bills are read once it is chosen.
    for (const QString& monthText : {QStringLiteral("2026-11"), QStringLiteral("2026-12")}) {
        ASSERT_NE(month(monthText), nullptr);
        if (month(monthText) != bills.currentItem())
            Click(&bills, month(monthText));
        bills.expandItem(month(monthText));
        waitForMonthLoads();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return month(monthText)->childCount() > 1; }));
    }
    for (const int bill : {1, 4}) {
        chooseBillOf(QStringLiteral("2026-12"), bill);
        ASSERT_EQ(area->Layout(), CDlgExpenseWorkArea::kBillLayout);
        // The trees measure their names on a zero timer and then ask for a new layout.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        SCOPED_TRACE("bill " + std::to_string(bill) + " open beside a navigator " + std::to_string(nav()->width()) + " of a page " +
                     std::to_string(area->width()) + " wide");
        // A page as wide as a laptop's at 150 % or wider has the room for them (a narrower one
        // cuts them apart, as the tests above tell).
        if (area->width() >= 900) {
            EXPECT_EQ(testsupport::ExpectBillsOwnPartsWhole(bills), 7);
            EXPECT_GE(testsupport::ExpectNamesApart(bills, 1, testsupport::MonthStartOfBill), 7);
            EXPECT_EQ(testsupport::ExpectNamesKeepWhatTellsThemApart(*nav()->m_treeCompany), 9);
        }
        for (QTreeWidget* tree : {&bills, nav()->m_treeCompany})
            testsupport::ExpectNoIdleSidewaysBar(*tree);
    }
    testsupport::SavePageShot(*area, QStringLiteral("bill-navigator-names"));
}

}  // namespace
