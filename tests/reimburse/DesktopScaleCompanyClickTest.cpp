// 我的报销单's company list under the pointer, with a bill open beside the narrow navigator, on
// the screen the test runs on and (through ctest) the laptop and desktop screens at 100 %, 150 %
// and 200 %: a click on another company near its row's upper edge showed that company's months
// and name while the list kept the old company highlighted (the navigator widened for the month's
// bills, and the tree selected the row the button came up over).

#include "ExpenseWorkAreaFixture.h"

#include "shell/CParvaneSysAgentView.h"
#include "shell/CViewToolBar.h"
#include "support/DialogOnScreen.h"
#include "support/TreeHighlightOnScreen.h"

#include <QScreen>
#include <QTest>
#include <QWindow>

using namespace reimbtest;

namespace {

class DesktopScaleCompanyClick : public ExpenseWorkAreaTest
{
protected:
    // A press and a release of `button` at a point of the tree's viewport, through the window as
    // the display hands them on: each reaches the widget under it as things then lie.
    void ClickThroughWindow(QTreeWidget& tree, QPoint point, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(area->windowHandle(), button, Qt::NoModifier, tree.viewport()->mapTo(area.get(), point));
        waitForMonthLoads();
    }
};

TEST_F(DesktopScaleCompanyClick, AnotherCompanyClickedBesideABillIsHighlightedAndItsMonthsShown)
{
    const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
    setBills("2024-6", "[" + BillJson(31, "差旅报销", 1, 13, 1) + "," + BillJson(32, "日常报销", 1) + "]");
    open(QSize(workArea.width(), workArea.height() - CParvaneSysAgentView::ToolbarHeight(workArea.height())));
    nav()->m_treeBill->expandItem(month("2024-6"));
    waitForMonthLoads();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return month("2024-6")->childCount() == 2; }));
    chooseBillOf(QStringLiteral("2024-6"), 0);
    ASSERT_EQ(area->Layout(), CDlgExpenseWorkArea::kBillLayout);
    QTreeWidget& companies = *nav()->m_treeCompany;
    ASSERT_EQ(TopTexts(&companies), (QStringList{"C公司", "B公司", "A公司"}));
    SCOPED_TRACE(testsupport::ScreenName(*area->screen()) + ", navigator " + std::to_string(nav()->width()) + " wide");
    EXPECT_EQ(testsupport::HighlightedRows(companies).join(",").toStdString(), "C公司");

    // B's row pressed just below its upper edge.
    const QRect row = companies.visualItemRect(companies.topLevelItem(1));
    ClickThroughWindow(companies, QPoint(row.center().x(), row.top() + 1));
    EXPECT_EQ(area->Layout(), CDlgExpenseWorkArea::kQueryLayout);
    EXPECT_EQ(area->Title()->TitleText(), QStringLiteral("B公司"));
    EXPECT_EQ(lastSent("/agent/bill/getBillTimeNode", "orgId"), "12");
    EXPECT_EQ(testsupport::HighlightedRows(companies).join(",").toStdString(), "B公司");

    // A right click on A chooses nothing: B stays highlighted and shown.
    const size_t monthReads = requests("/agent/bill/getBillTimeNode");
    ClickThroughWindow(companies, companies.visualItemRect(companies.topLevelItem(2)).center(), Qt::RightButton);
    EXPECT_EQ(requests("/agent/bill/getBillTimeNode"), monthReads);
    EXPECT_EQ(area->Title()->TitleText(), QStringLiteral("B公司"));
    EXPECT_EQ(testsupport::HighlightedRows(companies).join(",").toStdString(), "B公司");
}

}  // namespace
