// The navigator of "报销单审核" against the stand-in's own bills: a decision another reviewer took in
// his own program shows at the next click on the bill also where the state filter lists only bills
// waiting for review, and the month keeps the bill listed, saying why, until the reviewer moves.

#include "reimburse/DemoBillFixture.h"

#include "review/CDlgExpenseMgrWorkArea.h"
#include "review/CViewExpenseManageCheckResult.h"
#include "review/CViewExpenseManageReimbDetail.h"
#include "review/CViewExpenseManageTitle.h"
#include "review/CViewExpenseManageTree.h"

#include "uikit/CGdipButton.h"
#include "uikit/CListCtrlCl.h"

#include <QComboBox>

namespace {

using namespace reimbtest;

class ReviewNavigatorDemoTest : public DemoBillFixture
{
protected:
    void TearDown() override
    {
        if (review)
            review->stopJobs();
        review.reset();
        DemoBillFixture::TearDown();
    }
    QTreeWidgetItem* item(int bid, const QString& monthText) const
    {
        QTreeWidget* tree = review->Navigator()->m_treeBill;
        for (int m = 0; m < tree->topLevelItemCount(); ++m) {
            QTreeWidgetItem* month = tree->topLevelItem(m);
            if (month->text(0) != monthText)
                continue;
            if (bid == 0)
                return month;
            for (int b = 0; b < month->childCount(); ++b) {
                if (month->child(b)->data(0, CViewExpenseTree::kItemDataRole).toInt() == bid)
                    return month->child(b);
            }
        }
        return nullptr;
    }
    void waitForLoads()
    {
        QCoreApplication::sendPostedEvents();
        const CViewExpenseTree* nav = review->Navigator();
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            return nav->RunningMonthLoads() == 0 &&
                   std::none_of(nav->m_mapLoadingMonth.begin(), nav->m_mapLoadingMonth.end(),
                                [](const auto& month) { return month.second != 0; });
        }));
    }
    static void click(QTreeWidget* tree, QTreeWidgetItem* item)
    {
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(item).center());
    }

    // Whether the panes offer 通过 or 驳回 on what they show.
    bool decisionOffered() const
    {
        const CViewExpenseManageCheckResult* check = review->CheckResult();
        if (!check)
            return false;
        const auto offered = [](const CGdipButton* button) {
            return button && button->isVisible() && button->isEnabled();
        };
        return offered(check->PassButton()) || offered(check->RejectButton());
    }

    // The cashier's draft made to wait for review, then the review page signed in as the super
    // administrator with the state filter (if given), the bill's company, month and the bill
    // chosen by clicks; gives the bill once the bill layout shows it waiting.
    standin::model::Bill openWaitingBill(const QString& filter = QString())
    {
        signIn(admintest::kCashier);
        const standin::model::Bill bill = draft(standin::model::kGeneralBill);
        EXPECT_GT(bill.bid, 0);
        server.context().model.write(
            [&](standin::model::ModelData& data) { data.bills.find(bill.bid)->state = standin::model::kWaiting; });
        signIn(admintest::kAdmin);
        review = std::make_unique<CDlgExpenseMgrWorkArea>(QRect(0, 0, 1600, 900), &document);
        review->resize(1600, 900);
        review->show();
        EXPECT_TRUE(review->OnCreate());
        CViewExpenseManageTree* nav = review->Navigator();
        if (!filter.isEmpty()) {
            nav->m_comboState->setCurrentIndex(nav->m_comboState->findText(filter));
            emit nav->m_comboState->activated(nav->m_comboState->currentIndex());
        }
        waitForLoads();
        for (int i = 0; i < nav->m_treeCompany->topLevelItemCount(); ++i) {
            if (nav->m_treeCompany->topLevelItem(i)->data(0, CViewExpenseTree::kItemDataRole).toInt() == bill.orgId)
                nav->OnNMClickCompanyTree(nav->m_treeCompany->topLevelItem(i));
        }
        waitForLoads();
        const QString monthText = monthOf(bill);
        if (!item(0, monthText)) {
            ADD_FAILURE() << "no month " << monthText.toStdString();
            return bill;
        }
        click(nav->m_treeBill, item(0, monthText));
        waitForLoads();
        item(0, monthText)->setExpanded(true);
        if (!item(bill.bid, monthText)) {
            ADD_FAILURE() << "the bill is not listed";
            return bill;
        }
        click(nav->m_treeBill, item(bill.bid, monthText));
        waitForLoads();
        EXPECT_EQ(review->Layout(), CDlgExpenseMgrWorkArea::kBillLayout);
        EXPECT_EQ(review->Title()->StateImage(), 2);
        return bill;
    }
    static QString monthOf(const standin::model::Bill& bill) { return QStringLiteral("%1-%2").arg(bill.year).arg(bill.month); }

    std::unique_ptr<CDlgExpenseMgrWorkArea> review;
};

TEST_F(ReviewNavigatorDemoTest, UnderTheWaitingFilterARejectionElsewhereShowsAtTheNextClickAndTheBillStaysListed)
{
    const standin::model::Bill bill = openWaitingBill(QStringLiteral("待审核"));
    ASSERT_FALSE(HasFailure());
    CViewExpenseManageTree* nav = review->Navigator();
    const QString monthText = monthOf(bill);

    ASSERT_EQ(rejectElsewhere(bill.bid, QStringLiteral("票据不清")), 0);
    click(nav->m_treeBill, item(bill.bid, monthText));
    waitForLoads();
    // The stamp, the tree's icon and the decision pane follow the rejection.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return review->Title()->StateImage() == 3; }))
        << review->Title()->StateImage();
    const CDlgFloatingImage* stamp = review->Title()->FloatingImage();
    ASSERT_NE(stamp, nullptr);
    EXPECT_TRUE(stamp->isVisible());
    EXPECT_EQ(stamp->Words(), QStringLiteral("被驳回"));
    EXPECT_EQ(item(bill.bid, monthText)->icon(0).pixmap(16).toImage(), nav->IconOf(3, 3).pixmap(16).toImage());

    // The month: the rejected bill stays listed, greyed, saying why.
    click(nav->m_treeBill, item(0, monthText));
    waitForLoads();
    QTreeWidgetItem* kept = item(bill.bid, monthText);
    ASSERT_NE(kept, nullptr) << "the rejected bill left the tree without a word";
    EXPECT_EQ(kept->foreground(0).color(), nav->palette().color(QPalette::Disabled, QPalette::Text));
    EXPECT_TRUE(kept->toolTip(0).contains(QStringLiteral("被驳回"))) << kept->toolTip(0).toStdString();
}

TEST_F(ReviewNavigatorDemoTest, ABillItsAuthorTookBackLeavesTheReviewWithAWordAndAFailedReadKeepsWhatWasShown)
{
    const standin::model::Bill bill = openWaitingBill();
    ASSERT_FALSE(HasFailure());
    CViewExpenseManageTree* nav = review->Navigator();
    const QString monthText = monthOf(bill);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return decisionOffered(); }));

    const int earlier = messages.count();
    // A read that fails says so; the bill stays shown as it was read before.
    server.queueAnswer("/agent/bill/getBill", standin::ScriptedAnswer::Json(R"({"code":500,"msg":"服务繁忙"})"));
    click(nav->m_treeBill, item(bill.bid, monthText));
    waitForLoads();
    ASSERT_EQ(messages.count(), earlier + 1) << messages.texts().join(u'|').toStdString();
    EXPECT_TRUE(messages.texts().back().contains(QStringLiteral("未能重新读取"))) << messages.texts().back().toStdString();
    EXPECT_EQ(review->Layout(), CDlgExpenseMgrWorkArea::kBillLayout);
    EXPECT_NE(item(bill.bid, monthText), nullptr);
    EXPECT_EQ(nav->m_treeBill->currentItem(), item(bill.bid, monthText));

    // The author takes the bill back in his own program; the reviewer's next click tells him.
    ASSERT_EQ(withdrawElsewhere(bill.bid), 0);
    ASSERT_EQ(stateOf(bill.bid), standin::model::kNotSubmitted);
    click(nav->m_treeBill, item(bill.bid, monthText));
    waitForLoads();
    ASSERT_EQ(messages.count(), earlier + 2) << messages.texts().join(u'|').toStdString();
    EXPECT_TRUE(messages.texts().back().contains(QStringLiteral("不再等待审核"))) << messages.texts().back().toStdString();
    EXPECT_TRUE(messages.texts().back().contains(QString::fromStdString(bill.billName)));
    EXPECT_EQ(item(bill.bid, monthText), nullptr) << "the bill taken back is still listed for review";
    EXPECT_EQ(review->Layout(), CDlgExpenseMgrWorkArea::kQueryLayout);
    EXPECT_FALSE(decisionOffered()) << "通过/驳回 offered on a bill no longer waiting";
}

// The month shown and its list are read again at a click: a bill taken back by its author
// meanwhile leaves the list at a click on the month already shown, and a bill rejected meanwhile
// opens from the month's list as it is now, not as the list had it (a stale list opened a taken
// back bill with 待审核 and 通过 offered).
TEST_F(ReviewNavigatorDemoTest, TheMonthShownAndABillOpenedFromItsListAreReadAsTheyAreNow)
{
    const standin::model::Bill bill = openWaitingBill();
    ASSERT_FALSE(HasFailure());
    CViewExpenseManageTree* nav = review->Navigator();
    const QString monthText = monthOf(bill);
    const auto rowOf = [&](int bid) {
        const CListCtrlCl* list = review->QueryList()->List();
        for (int row = 0; row < list->GetItemCount(); ++row)
            if (static_cast<int>(static_cast<unsigned>(list->GetItemData(row))) == bid)
                return row;
        return -1;
    };
    click(nav->m_treeBill, item(0, monthText));
    waitForLoads();
    ASSERT_EQ(review->Layout(), CDlgExpenseMgrWorkArea::kQueryLayout);
    ASSERT_GE(rowOf(bill.bid), 0);

    // Rejected elsewhere: a double click on its row opens it rejected.
    ASSERT_EQ(rejectElsewhere(bill.bid, QStringLiteral("票据不清")), 0);
    review->QueryList()->OnNMDblclkList(rowOf(bill.bid));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return review->Layout() == CDlgExpenseMgrWorkArea::kBillLayout; }));
    waitForLoads();
    EXPECT_TRUE(testsupport::WaitUntil([&] { return review->Title()->StateImage() == 3; }))
        << "opened from the list as the list had it: " << review->Title()->StateImage();

    // Back at the month, made to wait again, then taken back by its author: a click on the month
    // shown drops it from the list and the tree.
    click(nav->m_treeBill, item(0, monthText));
    waitForLoads();
    server.context().model.write(
        [&](standin::model::ModelData& data) { data.bills.find(bill.bid)->state = standin::model::kWaiting; });
    click(nav->m_treeBill, item(0, monthText));
    waitForLoads();
    ASSERT_GE(rowOf(bill.bid), 0) << "the month shown was not read again";
    ASSERT_EQ(withdrawElsewhere(bill.bid), 0);
    click(nav->m_treeBill, item(0, monthText));
    waitForLoads();
    EXPECT_EQ(review->Layout(), CDlgExpenseMgrWorkArea::kQueryLayout);
    EXPECT_EQ(rowOf(bill.bid), -1) << "a bill taken back is still listed for review";
    EXPECT_EQ(item(bill.bid, monthText), nullptr);
}

}  // namespace
