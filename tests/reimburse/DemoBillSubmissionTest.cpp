// Submission and take-back of the demo cashier's bills against the stand-in's own bill handling:
// the bill's state on the service goes 1, 2, 1, and from a rejection back to 1.

#include "admin/SignedInFixture.h"

#include "reimburse/CDlgExpenseWorkArea.h"
#include "reimburse/CViewExpenseShowTable.h"
#include "reimburse/CViewExpenseTree.h"
#include "standin/model/Bills.h"
#include "standin/model/ServiceModel.h"
#include "uikit/CGdipButton.h"
#include "support/Waits.h"

#include <QDate>
#include <QTest>
#include <QTreeWidget>

namespace {

class DemoBillSubmissionTest : public admintest::SignedInFixture
{
protected:
    void TearDown() override
    {
        area.reset();
        admintest::SignedInFixture::TearDown();
    }

    // The cashier's general bill still being written in the current month.
    standin::model::Bill draft()
    {
        const QDate today = QDate::currentDate();
        return server.context().model.read([&](const standin::model::ModelData& data) {
            for (const standin::model::Bill* bill : data.bills.all()) {
                if (bill->uid == 1005 && bill->type == standin::model::kGeneralBill &&
                    bill->state == standin::model::kNotSubmitted && bill->year == today.year() &&
                    bill->month == today.month())
                    return *bill;
            }
            return standin::model::Bill();
        });
    }
    int stateOf(int bid)
    {
        return server.context().model.read([&](const standin::model::ModelData& data) {
            const standin::model::Bill* bill = data.bills.find(bid);
            return bill ? bill->state : 0;
        });
    }
    // Lets what a command posted to the navigator start, then its month loads end.
    void settle()
    {
        QCoreApplication::sendPostedEvents();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return area->Navigator()->RunningMonthLoads() == 0; }));
    }
    // Until the form shows the bill with that caption on its submit button.
    bool formShows(int bid, const QString& caption)
    {
        return testsupport::WaitUntil([&] {
            return area->Layout() == CDlgExpenseWorkArea::kBillLayout && area->FormView()->Bill().bid == bid &&
                   area->FormView()->SubmitButton()->text() == caption;
        });
    }
    // Shows the bill: its company, the current month, then the bill itself.
    CViewExpenseShowTable* show(int orgId, int bid)
    {
        CViewExpenseTree* nav = area->Navigator();
        for (int i = 0; i < nav->m_treeCompany->topLevelItemCount(); ++i) {
            QTreeWidgetItem* company = nav->m_treeCompany->topLevelItem(i);
            if (company->data(0, CViewExpenseTree::kItemDataRole).toInt() == orgId)
                nav->OnNMClickCompanyTree(company);
        }
        nav->m_nSelectBillId = bid;
        nav->LoadSelection(true);
        settle();
        const bool shown = testsupport::WaitUntil(
            [&] { return area->Layout() == CDlgExpenseWorkArea::kBillLayout && area->FormView()->Bill().bid == bid; });
        return shown ? area->FormView() : nullptr;
    }

    std::unique_ptr<CDlgExpenseWorkArea> area;
};

TEST_F(DemoBillSubmissionTest, TheCashierSubmitsADraftTakesItBackAndTakesBackARejection)
{
    signIn(admintest::kCashier);
    const standin::model::Bill bill = draft();
    ASSERT_GT(bill.bid, 0) << "the demo cashier has no general draft this month";
    area = std::make_unique<CDlgExpenseWorkArea>(QRect(0, 0, 1600, 900), nullptr);
    area->resize(1600, 900);
    area->show();
    ASSERT_TRUE(area->OnCreate());
    settle();

    CViewExpenseShowTable* form = show(bill.orgId, bill.bid);
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->Bill().bid, bill.bid);
    ASSERT_EQ(form->SubmitButton()->text(), QStringLiteral("提交"));
    EXPECT_EQ(stateOf(bill.bid), 1);

    form->OnBnClickedSubmit();
    settle();
    EXPECT_EQ(messages.count(), 0) << messages.texts().join("|").toStdString();
    EXPECT_EQ(stateOf(bill.bid), 2);
    EXPECT_TRUE(formShows(bill.bid, QStringLiteral("编辑")));

    form->OnBnClickedSubmit();
    settle();
    EXPECT_EQ(stateOf(bill.bid), 1);
    EXPECT_TRUE(formShows(bill.bid, QStringLiteral("提交")));

    // Rejected by the agency, the bill goes back to its author in the same way.
    server.context().model.write([&](standin::model::ModelData& data) { data.bills.find(bill.bid)->state = 3; });
    form = show(bill.orgId, bill.bid);
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->SubmitButton()->text(), QStringLiteral("编辑"));
    form->OnBnClickedSubmit();
    settle();
    EXPECT_EQ(stateOf(bill.bid), 1);
    EXPECT_TRUE(formShows(bill.bid, QStringLiteral("提交")));
    EXPECT_EQ(messages.count(), 0) << messages.texts().join("|").toStdString();
}

}  // namespace
