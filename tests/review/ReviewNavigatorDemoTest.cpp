// The navigator of "报销单审核" against the stand-in's own bills: a decision another reviewer took in
// his own program shows at the next click on the bill also where the state filter lists only bills
// waiting for review, and the month keeps the bill listed, saying why, until the reviewer moves.

#include "foundation/AnswerFailureText.h"
#include "reimburse/DemoBillFixture.h"
#include "reimburse/MainFrameForArea.h"

#include "review/CDlgExpenseMgrWorkArea.h"
#include "review/CViewExpenseManageCheckResult.h"
#include "review/CViewExpenseManageReimbDetail.h"
#include "review/CViewExpenseManageTitle.h"
#include "review/CViewExpenseManageTree.h"

#include "shell/PageRegistry.h"
#include "support/ClosedPort.h"
#include "support/ScopedResponders.h"
#include "uikit/CGdipButton.h"
#include "uikit/CListCtrlCl.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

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

    // The cashier's draft made to wait for review (or given that state), then the review page,
    // inside that window if given, signed in as the super administrator with the state filter (if
    // given), the bill's company, month and the bill chosen by clicks; gives the bill once the
    // bill layout shows it in that state.
    standin::model::Bill openWaitingBill(const QString& filter = QString(), QWidget* window = nullptr,
                                         standin::model::BillState state = standin::model::kWaiting)
    {
        signIn(admintest::kCashier);
        const standin::model::Bill bill = draft(standin::model::kGeneralBill);
        EXPECT_GT(bill.bid, 0);
        server.context().model.write([&](standin::model::ModelData& data) { data.bills.find(bill.bid)->state = state; });
        signIn(admintest::kAdmin);
        review = std::make_unique<CDlgExpenseMgrWorkArea>(QRect(0, 0, 1600, 900), &document, window);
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
        EXPECT_EQ(review->Title()->StateImage(), static_cast<int>(state));
        return bill;
    }
    static QString monthOf(const standin::model::Bill& bill) { return QStringLiteral("%1-%2").arg(bill.year).arg(bill.month); }
    // The bill a draft of its author again, for the next case to find it.
    void makeDraftAgain(int bid)
    {
        server.context().model.write(
            [&](standin::model::ModelData& data) { data.bills.find(bid)->state = standin::model::kNotSubmitted; });
    }

    // The words of the stamp over the title strip; empty while none is shown.
    QString stampWords() const
    {
        const CDlgFloatingImage* stamp = review->Title()->FloatingImage();
        return stamp && stamp->isVisible() ? stamp->Words() : QString();
    }
    size_t decisionsSent() const
    {
        size_t sent = 0;
        for (const char* path : {"/agent/bill/doPass", "/agent/bill/doReject", "/agent/bill/deApprove"})
            sent += server.requestsFor(path).size();
        return sent;
    }
    // The company and the month chosen are the bill's, and the bill is the node chosen.
    void expectTreesOn(const standin::model::Bill& bill) const
    {
        const CViewExpenseManageTree* nav = review->Navigator();
        ASSERT_NE(nav->m_treeCompany->currentItem(), nullptr);
        EXPECT_EQ(nav->m_treeCompany->currentItem()->data(0, CViewExpenseTree::kItemDataRole).toInt(), bill.orgId)
            << "the company tree moved to " << nav->m_treeCompany->currentItem()->text(0).toStdString();
        QTreeWidgetItem* listed = item(bill.bid, monthOf(bill));
        ASSERT_NE(listed, nullptr) << "the decided bill left the tree";
        EXPECT_EQ(nav->m_treeBill->currentItem(), listed);
    }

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

// A decision taken on the page under the filter 待审核: the bill shows as it is now (its stamp, its
// reasons, no decision offered on a bill the filter no longer admits, Ctrl+Enter sending nothing),
// kept listed under its month, greyed, with the status bar saying why, and the trees stay where
// the decision was taken.
TEST_F(ReviewNavigatorDemoTest, UnderTheWaitingFilterADecidedBillShowsAsItIsNowAndOffersNoFurtherDecision)
{
    const struct {
        int state;
        const char* words;
    } decisions[] = {{standin::model::kRejected, "被驳回"}, {standin::model::kPassed, "审核通过"}};
    for (const auto& decision : decisions) {
        SCOPED_TRACE(decision.words);
        reimbtest::MainFrameFor<CDlgExpenseMgrWorkArea> window(review);
        window.frame().show();
        const standin::model::Bill bill = openWaitingBill(QStringLiteral("待审核"), &window.frame());
        ASSERT_FALSE(HasFailure());
        ASSERT_TRUE(testsupport::WaitUntil([&] { return decisionOffered(); }));
        const int boxes = messages.count();

        if (decision.state == standin::model::kRejected) {
            review->CheckResult()->ReasonEdit()->setText(QStringLiteral("票据不清"));
            QTest::mouseClick(review->CheckResult()->RejectButton(), Qt::LeftButton);
        } else {
            QTest::mouseClick(review->CheckResult()->PassButton(), Qt::LeftButton);
        }
        ASSERT_EQ(stateOf(bill.bid), decision.state);
        waitForLoads();
        EXPECT_TRUE(testsupport::WaitUntil([&] { return review->Title()->StateImage() == decision.state; }))
            << "the page still shows the bill as it was: " << review->Title()->StateImage();
        EXPECT_EQ(stampWords(), QString::fromUtf8(decision.words));
        ASSERT_NE(review->CheckResult(), nullptr);
        EXPECT_EQ(review->CheckResult()->Bill().reimbursementStateCode, decision.state);
        if (decision.state == standin::model::kRejected) {
            EXPECT_EQ(review->CheckResult()->EarlierReasonEdit()->text(), QStringLiteral("票据不清"));
            EXPECT_TRUE(review->CheckResult()->ReasonEdit()->text().isEmpty());
        }
        EXPECT_FALSE(decisionOffered()) << "a decision is offered on a bill the filter no longer admits";
        for (const CGdipButton* button : {review->Title()->BrowseButton(), review->Title()->ScanButton()})
            EXPECT_FALSE(button->isEnabled()) << button->text().toStdString() << " offered on a bill the filter no longer admits";
        const size_t sent = decisionsSent();
        review->CheckResult()->OnHotKeyRelay(CDlgExpenseMgrWorkArea::kRelayModifier, CDlgExpenseMgrWorkArea::kRelayEnter);
        QApplication::processEvents();
        EXPECT_EQ(decisionsSent(), sent) << "Ctrl+Enter decided again";
        EXPECT_EQ(stateOf(bill.bid), decision.state);

        expectTreesOn(bill);
        if (QTreeWidgetItem* kept = item(bill.bid, monthOf(bill))) {
            EXPECT_EQ(kept->foreground(0).color(), review->Navigator()->palette().color(QPalette::Disabled, QPalette::Text));
            EXPECT_TRUE(kept->toolTip(0).contains(QString::fromUtf8(decision.words))) << kept->toolTip(0).toStdString();
        }
        const QString status = window.frame().statusText();
        EXPECT_TRUE(status.contains(QString::fromUtf8(decision.words)) && status.contains(QStringLiteral("不在筛选")))
            << status.toStdString();
        for (const QString& text : messages.texts().mid(boxes))
            EXPECT_FALSE(text.contains(QStringLiteral("只有"))) << text.toStdString();
        review->stopJobs();
        makeDraftAgain(bill.bid);
    }
}

// The status bar's word on a bill the filter no longer admits speaks of that bill only while it
// is in view: choosing another bill in the tree or in the month's list, another month, or leaving
// the page and coming back (which reads the navigator afresh, without the decided bill), takes it
// off.
TEST_F(ReviewNavigatorDemoTest, TheWordOnADecidedBillGoesWithTheBill)
{
    const auto wordOn = [](const QString& status, const standin::model::Bill& bill) {
        return status.contains(QStringLiteral("不在筛选")) &&
               status.contains(QStringLiteral("“%1”").arg(QString::fromStdString(bill.billName)));
    };
    enum Road { AnotherBill, TheMonthsList, AnotherMonth, AnotherPage };
    for (const Road road : {AnotherBill, TheMonthsList, AnotherMonth, AnotherPage}) {
        const char* const roads[] = {"another bill", "the month's list", "another month", "another page and back"};
        SCOPED_TRACE(roads[road]);
        // Each road on its own: a failure on one does not stop the next.
        const bool failedBefore = HasFailure();
        reimbtest::MainFrameFor<CDlgExpenseMgrWorkArea> window(review);
        window.frame().show();
        // A second bill of the same author and month, waiting too.
        signIn(admintest::kCashier);
        const standin::model::Bill other = draft(standin::model::kTravelBill);
        ASSERT_GT(other.bid, 0);
        const standin::model::Bill draftOther = other;
        server.context().model.write([&](standin::model::ModelData& data) {
            standin::model::Bill* waiting = data.bills.find(other.bid);
            waiting->state = standin::model::kWaiting;
            // The month before, for the road through another month.
            if (road == AnotherMonth) {
                waiting->year = other.month == 1 ? other.year - 1 : other.year;
                waiting->month = other.month == 1 ? 12 : other.month - 1;
            }
        });
        const auto restoreOther = qScopeGuard([&] {
            server.context().model.write([&](standin::model::ModelData& data) { *data.bills.find(other.bid) = draftOther; });
        });
        const standin::model::Bill bill = openWaitingBill(QStringLiteral("待审核"), &window.frame());
        ASSERT_EQ(HasFailure(), failedBefore);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return decisionOffered(); }));
        review->CheckResult()->ReasonEdit()->setText(QStringLiteral("票据不清"));
        QTest::mouseClick(review->CheckResult()->RejectButton(), Qt::LeftButton);
        ASSERT_EQ(stateOf(bill.bid), standin::model::kRejected);
        waitForLoads();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return wordOn(window.frame().statusText(), bill); }))
            << window.frame().statusText().toStdString();

        if (road == AnotherPage) {
            // What the switcher does: the page is left, another shown, then this one again.
            review->LeavePage();
            window.frame().SwitchPage(PageMyReimburse, PageReimburseReview);
            window.frame().SwitchPage(PageReimburseReview, PageMyReimburse);
            review->EnterPage();
            waitForLoads();
            QApplication::processEvents();
            waitForLoads();
            EXPECT_EQ(item(bill.bid, monthOf(bill)), nullptr) << "the rejected bill is still listed under 待审核";
        } else if (road == TheMonthsList) {
            // The month lists the rejected bill greyed: the word stays while it is in view.
            click(review->Navigator()->m_treeBill, item(0, monthOf(bill)));
            waitForLoads();
            ASSERT_EQ(review->Layout(), CDlgExpenseMgrWorkArea::kQueryLayout);
            EXPECT_TRUE(wordOn(window.frame().statusText(), bill)) << window.frame().statusText().toStdString();
            const CListCtrlCl* list = review->QueryList()->List();
            int row = -1;
            for (int r = 0; r < list->GetItemCount(); ++r)
                if (static_cast<int>(static_cast<unsigned>(list->GetItemData(r))) == other.bid)
                    row = r;
            ASSERT_GE(row, 0);
            review->QueryList()->OnNMDblclkList(row);
            ASSERT_TRUE(testsupport::WaitUntil([&] { return review->Layout() == CDlgExpenseMgrWorkArea::kBillLayout; }));
            waitForLoads();
            ASSERT_TRUE(testsupport::WaitUntil([&] { return review->CheckResult() && review->CheckResult()->Bill().bid == other.bid; }));
        } else if (road == AnotherMonth) {
            const QString otherMonth = QStringLiteral("%1-%2").arg(other.month == 1 ? other.year - 1 : other.year)
                                           .arg(other.month == 1 ? 12 : other.month - 1);
            ASSERT_NE(item(0, otherMonth), nullptr);
            click(review->Navigator()->m_treeBill, item(0, otherMonth));
            waitForLoads();
            ASSERT_EQ(review->Layout(), CDlgExpenseMgrWorkArea::kQueryLayout);
        } else {
            QTreeWidgetItem* next = item(other.bid, monthOf(other));
            ASSERT_NE(next, nullptr);
            click(review->Navigator()->m_treeBill, next);
            waitForLoads();
            ASSERT_TRUE(testsupport::WaitUntil([&] { return review->CheckResult() && review->CheckResult()->Bill().bid == other.bid; }));
        }
        QApplication::processEvents();
        EXPECT_FALSE(wordOn(window.frame().statusText(), bill)) << window.frame().statusText().toStdString();
        review->stopJobs();
        makeDraftAgain(bill.bid);
    }
}

// 反审 in the decision pane, and in the navigator's menu on a bill passed under the filter 待审核:
// the page shows the bill waiting again, 通过 offered, and the word on the filter goes.
TEST_F(ReviewNavigatorDemoTest, AfterAWithdrawnApprovalThePageShowsTheBillWaitingAgain)
{
    const auto expectWaitingAgain = [&](const standin::model::Bill& bill) {
        ASSERT_EQ(stateOf(bill.bid), standin::model::kWaiting);
        waitForLoads();
        EXPECT_TRUE(testsupport::WaitUntil([&] { return review->Title()->StateImage() == 2; }))
            << "the page still shows the bill as it was: " << review->Title()->StateImage();
        EXPECT_EQ(stampWords(), QStringLiteral("待审核"));
        const CViewExpenseManageCheckResult* check = review->CheckResult();
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(check->PassButton()->ShownFace(), 0) << "still 反审";
        EXPECT_TRUE(check->PassButton()->isEnabled());
        EXPECT_TRUE(check->ReasonEdit()->isEnabled());
        expectTreesOn(bill);
    };
    {
        SCOPED_TRACE("the decision pane, all bills listed");
        reimbtest::MainFrameFor<CDlgExpenseMgrWorkArea> window(review);
        window.frame().show();
        const standin::model::Bill bill =
            openWaitingBill(QStringLiteral("全部"), &window.frame(), standin::model::kPassed);
        ASSERT_FALSE(HasFailure());
        ASSERT_TRUE(testsupport::WaitUntil([&] { return review->CheckResult()->PassButton()->ShownFace() == 1; }));
        QTest::mouseClick(review->CheckResult()->PassButton(), Qt::LeftButton);
        expectWaitingAgain(bill);
        review->stopJobs();
        makeDraftAgain(bill.bid);
    }
    {
        SCOPED_TRACE("the navigator's menu, bills waiting listed");
        reimbtest::MainFrameFor<CDlgExpenseMgrWorkArea> window(review);
        window.frame().show();
        const standin::model::Bill bill = openWaitingBill(QStringLiteral("待审核"), &window.frame());
        ASSERT_FALSE(HasFailure());
        ASSERT_TRUE(testsupport::WaitUntil([&] { return decisionOffered(); }));
        QTest::mouseClick(review->CheckResult()->PassButton(), Qt::LeftButton);
        ASSERT_EQ(stateOf(bill.bid), standin::model::kPassed);
        waitForLoads();
        review->Navigator()->OnWithdrawApproval();
        expectWaitingAgain(bill);
        EXPECT_TRUE(decisionOffered());
        if (QTreeWidgetItem* listed = item(bill.bid, monthOf(bill))) {
            EXPECT_NE(listed->foreground(0).color(), review->Navigator()->palette().color(QPalette::Disabled, QPalette::Text));
        }
        EXPECT_EQ(window.frame().statusText(), QString()) << "the word on the filter stayed";
        review->stopJobs();
        makeDraftAgain(bill.bid);
    }
    {
        SCOPED_TRACE("the navigator's menu, the service stopped");
        testsupport::ScopedMessageResponder boxes;
        reimbtest::MainFrameFor<CDlgExpenseMgrWorkArea> window(review);
        window.frame().show();
        const standin::model::Bill bill =
            openWaitingBill(QStringLiteral("全部"), &window.frame(), standin::model::kPassed);
        ASSERT_FALSE(HasFailure());
        waitForLoads();
        const QByteArray serviceUrl = qgetenv("TALVORIUM_SERVICE_URL");
        qputenv("TALVORIUM_SERVICE_URL",
                QStringLiteral("http://127.0.0.1:%1/").arg(testsupport::FreePortNobodyListensOn()).toUtf8());
        review->Navigator()->OnWithdrawApproval();
        qputenv("TALVORIUM_SERVICE_URL", serviceUrl);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.texts().front(), QStringLiteral("报销单“%1”未能反审：").arg(QString::fromStdString(bill.billName)) +
                                             AnswerFailureText(-1, {}));
        EXPECT_EQ(stateOf(bill.bid), standin::model::kPassed);
        review->stopJobs();
    }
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
