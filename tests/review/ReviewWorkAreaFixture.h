#pragma once
// "报销单审核" on the offscreen platform against the stand-in of ExpenseWorkAreaTest: three client
// companies (B公司 with bills waiting for review), the months of the chosen one, and per month
// the bills getBill answers. The work area is built as the switcher builds it, 1000 x 800.

#include "reimburse/ExpenseWorkAreaFixture.h"

#include "review/CDlgExpenseMgrWorkArea.h"
#include "review/CViewExpenseManageMainTable.h"
#include "review/CViewExpenseManageTree.h"
#include "shell/CParvaneSysAgentView.h"
#include "shell/CViewToolBar.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStatusBar>

namespace reimbtest {

// States 2, 2, 4, 2 of bills a..d: the tree shows b, a, c, d.
inline const std::string kMayBills = "[" + BillJson(51, "a", 2, 13) + "," + BillJson(52, "b", 2, 13) + "," +
                                     BillJson(53, "c", 4, 13) + "," + BillJson(54, "d", 2, 13) + "]";

// A bill as long-named as the demo's, in its second review round.
inline const std::string kLongNamedBill = R"j([{"bid":61,"billName":"2026年12月费用报销 (2)","reimbursementType":{"value":2,)j"
                                          R"j("description":"费用报销"},"reimbursementState":{"val":2,"description":"待审核"},)j"
                                          R"j("uid":1005,"userName":"赵磊","orgId":13,"subject":"日常运营","business":"华东",)j"
                                          R"j("invSum":2,"subsidy":"","totalAcount":"61.00","examineCount":2}])j";

class ReviewWorkAreaTest : public ExpenseWorkAreaTest
{
protected:
    void SetUp() override
    {
        ExpenseWorkAreaTest::SetUp();
        setWaiting(R"({"12":2,"11":0})");
        setMonths("2024-5#2024-6", R"({"2024-5":{"val":2},"2024-6":{"val":4}})");
        theCurrentUser.name = QStringLiteral("审核员");
    }
    void TearDown() override
    {
        review.reset();
        ExpenseWorkAreaTest::TearDown();
    }

    void setWaiting(const std::string& list)
    {
        server.setAnswer("/agent/bill/hasWait",
                         standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{"count":2,"list":)" + list + "}}"));
    }

    void openReview()
    {
        review = std::make_unique<CDlgExpenseMgrWorkArea>(QRect(0, 0, 1000, 800), nullptr);
        review->resize(1000, 800);
        review->show();
        ASSERT_TRUE(review->OnCreate());
        WaitForMonthLoads(rnav());
    }
    CViewExpenseManageTree* rnav() const { return review->Navigator(); }
    // Until the months have settled and the hosted form has the figures of the bill it was given last.
    void waitForReviewLoads()
    {
        WaitForMonthLoads(rnav());
        CViewExpenseManageMainTable* form = review ? review->MainTable() : nullptr;
        if (form && form->Page()) {
            ASSERT_TRUE(FiguresIn(*form->Page()));
        }
    }
    QTreeWidgetItem* rmonth(const QString& text) const
    {
        QTreeWidget* tree = rnav()->m_treeBill;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            if (tree->topLevelItem(i)->text(0) == text) return tree->topLevelItem(i);
        }
        return nullptr;
    }
    // Clicks a bill of a month (loading the month first) and waits until the bill layout shows it.
    void showBill(const QString& monthText, int child)
    {
        QTreeWidgetItem* item = rmonth(monthText);
        ASSERT_NE(item, nullptr);
        if (item != rnav()->m_treeBill->currentItem()) Click(rnav()->m_treeBill, item);
        waitForReviewLoads();
        ASSERT_GT(rmonth(monthText)->childCount(), child);
        Click(rnav()->m_treeBill, rmonth(monthText)->child(child));
        ASSERT_EQ(review->Layout(), CDlgExpenseMgrWorkArea::kBillLayout);
        waitForReviewLoads();
    }

    // The page the main window gives the work area on this screen.
    static QSize ScreenPageSize()
    {
        const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
        QStatusBar bar;
        return {workArea.width(),
                workArea.height() - CParvaneSysAgentView::ToolbarHeight(workArea.height()) - bar.sizeHint().height()};
    }
    // The page of that size showing the first of May's bills (kLongNamedBill by default).
    void openFirstMayBill(QSize page, const std::string& mayBills = kLongNamedBill)
    {
        setBills("2024-5", mayBills);
        openReviewPage(page);
        showBill(QStringLiteral("2024-5"), 0);
    }
    // The page of that size as the switcher builds it at its first showing.
    void openReviewPage(QSize page)
    {
        review = std::make_unique<CDlgExpenseMgrWorkArea>(QRect(QPoint(0, 0), page), nullptr);
        review->resize(page);
        review->show();
        ASSERT_TRUE(review->OnCreate());
        waitForReviewLoads();
    }

    std::unique_ptr<CDlgExpenseMgrWorkArea> review;
};

}  // namespace reimbtest
