// 报销单审核's company list under the pointer, with a bill open beside the narrow navigator, on the
// screen the test runs on and (through ctest) the laptop and desktop screens at 100 %, 150 % and
// 200 %: a click on another company near its row's upper edge showed that company's months and
// name while the list kept the old company highlighted.

#include "ReviewWorkAreaFixture.h"

#include "review/CViewExpenseManageTitle.h"
#include "support/DialogOnScreen.h"
#include "support/TreeHighlightOnScreen.h"

#include <QTest>
#include <QWindow>

using namespace reimbtest;

namespace {

class DesktopScaleReviewCompanyClick : public ReviewWorkAreaTest
{
protected:
    // A press and a release of `button` at a point of the tree's viewport, through the window as
    // the display hands them on: each reaches the widget under it as things then lie.
    void ClickThroughWindow(QTreeWidget& tree, QPoint point, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(review->windowHandle(), button, Qt::NoModifier, tree.viewport()->mapTo(review.get(), point));
        waitForReviewLoads();
    }
};

TEST_F(DesktopScaleReviewCompanyClick, AnotherCompanyClickedBesideABillIsHighlightedAndItsMonthsShown)
{
    openFirstMayBill(ScreenPageSize(), kMayBills);
    ASSERT_EQ(review->Layout(), CDlgExpenseMgrWorkArea::kBillLayout);
    QTreeWidget& companies = *rnav()->m_treeCompany;
    ASSERT_EQ(TopTexts(&companies), (QStringList{"C公司", "B公司", "A公司"}));
    SCOPED_TRACE(testsupport::ScreenName(*review->screen()) + ", navigator " + std::to_string(rnav()->width()) + " wide");
    EXPECT_EQ(testsupport::HighlightedRows(companies).join(",").toStdString(), "C公司");

    // B's row pressed just below its upper edge.
    const QRect row = companies.visualItemRect(companies.topLevelItem(1));
    ClickThroughWindow(companies, QPoint(row.center().x(), row.top() + 1));
    EXPECT_EQ(review->Layout(), CDlgExpenseMgrWorkArea::kQueryLayout);
    EXPECT_EQ(review->Title()->TitleText(), QStringLiteral("B公司"));
    EXPECT_EQ(lastSent("/agent/bill/getBillTimeNode", "orgId"), "12");
    EXPECT_EQ(testsupport::HighlightedRows(companies).join(",").toStdString(), "B公司");

    // A right click on A chooses nothing: B stays highlighted and shown.
    const size_t monthReads = requests("/agent/bill/getBillTimeNode");
    ClickThroughWindow(companies, companies.visualItemRect(companies.topLevelItem(2)).center(), Qt::RightButton);
    EXPECT_EQ(requests("/agent/bill/getBillTimeNode"), monthReads);
    EXPECT_EQ(review->Title()->TitleText(), QStringLiteral("B公司"));
    EXPECT_EQ(testsupport::HighlightedRows(companies).join(",").toStdString(), "B公司");
}

}  // namespace

namespace {

TEST_F(DesktopScaleReviewCompanyClick, TheCompanyWhoseMonthIsClickedStaysHighlighted)
{
    openFirstMayBill(ScreenPageSize(), kMayBills);
    QTreeWidget& companies = *rnav()->m_treeCompany;
    QTreeWidget& months = *rnav()->m_treeBill;
    SCOPED_TRACE(testsupport::ScreenName(*review->screen()));
    ClickThroughWindow(companies, companies.visualItemRect(companies.topLevelItem(1)).center());
    ASSERT_EQ(review->Title()->TitleText(), QStringLiteral("B公司"));

    for (const QString& monthText : {QStringLiteral("2024-6"), QStringLiteral("2024-5")}) {
        SCOPED_TRACE(monthText.toStdString());
        ASSERT_NE(rmonth(monthText), nullptr);
        ClickThroughWindow(months, months.visualItemRect(rmonth(monthText)).center());
        EXPECT_EQ(months.currentItem(), rmonth(monthText));
        EXPECT_EQ(review->Title()->TitleText(), QStringLiteral("B公司"));
        EXPECT_EQ(testsupport::HighlightedRows(companies).join(",").toStdString(), "B公司");
    }
}

}  // namespace
