// Changing and creating the demo cashier's bills through the navigator against the stand-in's own
// bill handling: 修改 keeps what the user left alone, and a bill made for someone else pays that
// person, on the form, in what 提交 sends and on the printout; a travel bill's invoices may take
// the built-in fee types of travel, and a ticket given 异地交通费 becomes a trip of the form.

#include "DemoBillFixture.h"

#include "invoicecapture/CDlgBillInputModify.h"
#include "invoicecapture/CDlgBillInputModifyEdit.h"
#include "reimburse/CDlgReimburseBaseInfo.h"
#include "shell/StartupDataLoad.h"
#include "uikit/ModalDriver.h"

#include <QLineEdit>
#include <QScopeGuard>
#include <QTimer>

namespace {

using namespace reimbtest;

class DemoBillChangeTest : public DemoBillFixture
{
protected:
    // Once the base-information dialog runs, hands it to the step (which should end it).
    static void whenDialogRuns(std::function<void(CDlgReimburseBaseInfo*)> step)
    {
        auto* timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [timer, step] {
            auto* dialog = qobject_cast<CDlgReimburseBaseInfo*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            timer->stop();
            timer->deleteLater();
            step(dialog);
        });
        timer->start();
    }
    standin::model::Bill stored(int bid)
    {
        return server.context().model.read([&](const standin::model::ModelData& data) {
            const standin::model::Bill* bill = data.bills.find(bid);
            return bill ? *bill : standin::model::Bill();
        });
    }
    standin::model::BillFigures figuresOf(int bid)
    {
        return server.context().model.read(
            [&](const standin::model::ModelData& data) { return standin::model::FiguresOfBill(data.invoices, bid); });
    }
};

TEST_F(DemoBillChangeTest, ChangingATravelBillWithoutTouchingItKeepsItsTypeAndInvoices)
{
    signIn(admintest::kCashier);
    const standin::model::Bill bill = draft(standin::model::kTravelBill);
    ASSERT_GT(bill.bid, 0) << "the demo cashier has no travel draft this month";
    const standin::model::BillFigures before = figuresOf(bill.bid);
    ASSERT_GT(before.count, 0);
    openArea();
    CViewExpenseShowTable* form = show(bill.orgId, bill.bid);
    ASSERT_NE(form, nullptr);
    const QString formTotal = form->MainPage()->GetBill().totalAcount;

    QStringList offered;
    QString chosen;
    whenDialogRuns([&](CDlgReimburseBaseInfo* dialog) {
        for (int i = 0; i < dialog->TypeBox()->count(); ++i) offered << dialog->TypeBox()->itemText(i);
        chosen = dialog->TypeBox()->currentText();
        dialog->OnBnClickedOk();
    });
    area->Navigator()->OnBnClickedModifyBill();
    settle();
    EXPECT_EQ(offered, (QStringList{"费用报销单", "差旅费报销单"}));
    EXPECT_EQ(chosen, QStringLiteral("差旅费报销单"));
    EXPECT_EQ(messages.count(), 0) << messages.texts().join("|").toStdString();
    EXPECT_EQ(sent("/agent/bill/jumpBill", "delflag"), std::vector<std::string>{"0"});

    // The service still holds a travel bill with all its invoices, and the form shows it so.
    EXPECT_EQ(stored(bill.bid).type, standin::model::kTravelBill);
    const standin::model::BillFigures after = figuresOf(bill.bid);
    EXPECT_EQ(after.count, before.count);
    EXPECT_EQ(after.total, before.total);
    ASSERT_TRUE(formShows(bill.bid, QStringLiteral("提交")));
    EXPECT_EQ(area->FormView()->MainPage()->GetBill().reimbursementTypeCode, 1);
    EXPECT_EQ(area->FormView()->MainPage()->GetBill().totalAcount, formTotal);
    EXPECT_EQ(int(area->FormView()->MainPage()->GetBill().invoices.size()), before.count);

    // Made a general bill, the invoices would leave it: the user is asked and may decline.
    messages.queueAnswer(platform::AnswerCancel);
    whenDialogRuns([&](CDlgReimburseBaseInfo* dialog) {
        dialog->TypeBox()->setCurrentIndex(dialog->TypeBox()->findText(QStringLiteral("费用报销单")));
        dialog->OnBnClickedOk();
        dialog->OnBnClickedCancel();
    });
    const size_t changes = server.requestsFor("/agent/bill/jumpBill").size();
    area->Navigator()->OnBnClickedModifyBill();
    settle();
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.texts().back().contains(QStringLiteral("将移出本报销单"))) << messages.texts().back().toStdString();
    EXPECT_EQ(server.requestsFor("/agent/bill/jumpBill").size(), changes);
    EXPECT_EQ(stored(bill.bid).type, standin::model::kTravelBill);
    EXPECT_EQ(figuresOf(bill.bid).count, before.count);
}

}  // namespace
