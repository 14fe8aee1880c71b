// Every text of "我的报销单" reads whole at the room the main window gives the page: the month's
// bill list and a bill shown with its form, and a long company name in the navigator.

#include "ExpenseWorkAreaFixture.h"

#include "reimburse/CViewExpenseShowTable.h"
#include "support/TextFit.h"
#include "support/Waits.h"

#include <QScrollBar>

using namespace reimbtest;

TEST_F(ExpenseWorkAreaTest, EveryTextOfThePageFitsItsControl)
{
    setCompanies(R"([{"orgId":11,"orgName":"A公司"},{"orgId":12,"orgName":"B公司"},)"
                 R"({"orgId":13,"orgName":"武汉楚天建材有限公司华中区域营销服务中心第二分公司"}])");
    setBills("2024-6", "[" + BillJson(31, "差旅报销", 4) + "," + BillJson(32, "办公用品", 3) + "]");
    open();
    QStringList cut = testsupport::CutTexts(area.get());
    EXPECT_TRUE(cut.isEmpty()) << "the month's bills:\n" << cut.join(QLatin1Char('\n')).toStdString();

    Click(nav()->m_treeBill, month("2024-6")->child(0));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return area->FormView() && area->FormView()->isVisible(); }));
    cut = testsupport::CutTexts(area.get());
    EXPECT_TRUE(cut.isEmpty()) << "an approved bill:\n" << cut.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ExpenseWorkAreaTest, TheNavigatorShowsALongCompanyNameWholeAndScrollsSideways)
{
    const QString name = QStringLiteral("武汉楚天建材有限公司华中区域营销服务中心第二分公司");
    setCompanies(R"([{"orgId":13,"orgName":"武汉楚天建材有限公司华中区域营销服务中心第二分公司"}])");
    open();
    QTreeWidget* companies = nav()->m_treeCompany;
    ASSERT_EQ(companies->topLevelItemCount(), 1);
    const int needed = companies->fontMetrics().horizontalAdvance(name);
    // The column is measured once the names and icons stopped changing.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return companies->visualItemRect(companies->topLevelItem(0)).width() > needed; }))
        << companies->visualItemRect(companies->topLevelItem(0)).width() << " for " << needed;
    EXPECT_GT(companies->horizontalScrollBar()->maximum(), 0) << "the tree is narrower than the name";
}
