// Changing and creating the demo cashier's bills through the navigator against the stand-in's own
// bill handling: 修改 keeps what the user left alone, and a bill made for someone else pays that
// person, on the form, in what 提交 sends and on the printout; a travel bill's invoices may take
// the built-in fee types of travel, and a ticket given 异地交通费 becomes a trip of the form.

#include "DemoBillFixture.h"

#include "invoicemanage/ModalDialogAnswer.h"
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
        // The step is captured by value and so outlives this call. The steps passed in capture the
        // test's locals by reference, so the dialog has to run before the test returns.
        AnswerNextModal<CDlgReimburseBaseInfo>([step](CDlgReimburseBaseInfo& dialog) { step(&dialog); });
    }
    standin::model::Bill stored(int bid)
    {
        // The lambda returns a copy, so a result kept from before a change stays as it was; call
        // again to see the new state. An unknown bid gives a default bill instead of a null.
        return server.context().model.read([&](const standin::model::ModelData& data) {
            const standin::model::Bill* bill = data.bills.find(bid);
            return bill ? *bill : standin::model::Bill();
        });
    }
    standin::model::BillFigures figuresOf(int bid)
    {
        // Worked out anew from the invoices at each call, so figures taken before and after a
        // change can be compared.
        return server.context().model.read(
            [&](const standin::model::ModelData& data) { return standin::model::FiguresOfBill(data.invoices, bid); });
    }
};

// Covers both ways through 修改: OK with nothing touched must leave type, count and total as they
// were, and a change of type that the user declines must send nothing.
TEST_F(DemoBillChangeTest, ChangingATravelBillWithoutTouchingItKeepsItsTypeAndInvoices)
{
    signIn(admintest::kCashier);
    const standin::model::Bill bill = draft(standin::model::kTravelBill);
    ASSERT_GT(bill.bid, 0) << "the demo cashier has no travel draft this month";
    const standin::model::BillFigures before = figuresOf(bill.bid);
    // With no invoices the later comparisons would hold for 0 and 0, and the second half would
    // have nothing to ask about.
    ASSERT_GT(before.count, 0);
    openArea();
    CViewExpenseShowTable* form = show(bill.orgId, bill.bid);
    ASSERT_NE(form, nullptr);
    const QString formTotal = form->MainPage()->GetBill().totalAcount;

    QStringList offered;
    QString chosen;
    // Offered and chosen are filled while the dialog runs and read only after the click below has
    // returned. OK is pressed without setting anything, so the type sent is the one the dialog
    // opened with.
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
    // Compared as a whole list: a second value fails the test just as a value other than 0 does.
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
        // By the order checked above, 费用报销单 is entry 0 and the bill's own type entry 1, so this
        // moves the choice from 1 to 0.
        dialog->TypeBox()->setCurrentIndex(dialog->TypeBox()->findText(QStringLiteral("费用报销单")));
        dialog->OnBnClickedOk();
        // The answer queued above declines the question that OK raises. Cancel then ends the
        // dialog, so the test does not depend on OK closing it after a refusal.
        dialog->OnBnClickedCancel();
    });
    // The untouched change above has already sent a request, so the check is that this number does
    // not grow, not that it is 0.
    const size_t changes = server.requestsFor("/agent/bill/jumpBill").size();
    area->Navigator()->OnBnClickedModifyBill();
    settle();
    // An ASSERT because the next line takes the last text, which an empty list does not have. The
    // count was 0 after the first half, so the 1 is this question alone.
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.texts().back().contains(QStringLiteral("将移出本报销单"))) << messages.texts().back().toStdString();
    EXPECT_EQ(server.requestsFor("/agent/bill/jumpBill").size(), changes);
    EXPECT_EQ(stored(bill.bid).type, standin::model::kTravelBill);
    EXPECT_EQ(figuresOf(bill.bid).count, before.count);
}

TEST_F(DemoBillChangeTest, ANewBillForAClientsPersonPaysThatPersonOnTheFormWhenSubmittedAndPrinted)
{
    signIn(admintest::kCashier);
    const standin::model::Bill donor = draft(standin::model::kGeneralBill);
    ASSERT_GT(donor.bid, 0) << "the demo cashier has no general draft this month";
    // Someone of the draft's company other than the cashier, uid 1005. Payee and account number
    // must be filled: with empty ones the later comparisons could pass although the form, the
    // request or the printout had lost them.
    const standin::model::User person = server.context().model.read([&](const standin::model::ModelData& data) {
        for (const standin::model::User* user : data.users.all()) {
            if (user->orgId == donor.orgId && user->uid != 1005 && !user->payee.empty() && !user->accountNo.empty())
                return *user;
        }
        return standin::model::User();
    });
    ASSERT_GT(person.uid, 0) << "the draft's company has nobody with bank data";
    const QString company = server.context().model.read([&](const standin::model::ModelData& data) {
        return QString::fromStdString(data.companies.find(donor.orgId)->orgName);
    });
    openArea();

    // 新建 for the person: the dialog names the person as the reimburser.
    whenDialogRuns([&](CDlgReimburseBaseInfo* dialog) {
        dialog->CompanyBox()->setCurrentIndex(dialog->CompanyBox()->findText(company));
        // Setting the index in code stands in for the user's choice, and the handler is called by
        // hand. It runs before the person is looked up, so the user box is searched as it stands
        // for the chosen company.
        dialog->OnCbnSelchangeCompany();
        dialog->UserBox()->setCurrentIndex(dialog->UserBox()->findText(QString::fromStdString(person.name)));
        dialog->BillNameEdit()->setText(QStringLiteral("代报销测试单"));
        dialog->OnBnClickedOk();
    });
    area->Navigator()->OnBnClickedNewBill();
    settle();
    ASSERT_EQ(messages.count(), 0) << messages.texts().join("|").toStdString();
    // The new bill has to carry the person's uid, not that of the cashier who creates it.
    ASSERT_EQ(sent("/agent/bill/createdBill", "uid"), std::vector<std::string>{std::to_string(person.uid)});
    // The reply's id is not at hand here, so the bill is found by the name typed into the dialog;
    // 0 means it was not created.
    const int bid = server.context().model.read([&](const standin::model::ModelData& data) {
        for (const standin::model::Bill* bill : data.bills.all())
            if (bill->billName == "代报销测试单") return bill->bid;
        return 0;
    });
    ASSERT_GT(bid, 0);
    // The draft's invoices move into the new bill, so it can be submitted.
    server.context().model.write([&](standin::model::ModelData& data) {
        // Moves every invoice of the donor, whatever its type, and leaves the donor empty. It must
        // come before the bill is shown, or the form would load a bill without invoices.
        for (standin::model::Invoice* invoice : data.invoices.all())
            if (invoice->bid == donor.bid) invoice->bid = bid;
    });

    CViewExpenseShowTable* form = show(donor.orgId, bid);
    ASSERT_NE(form, nullptr);
    const ReimbBillInfo shown = form->MainPage()->GetBill();
    EXPECT_EQ(shown.userName.toStdString(), person.name);
    EXPECT_EQ(shown.payee.toStdString(), person.payee);
    EXPECT_EQ(shown.openingBank.toStdString(), person.openingBank);
    EXPECT_EQ(shown.accountNo.toStdString(), person.accountNo);

    // Declared before the printer, so the folder is removed only after the printer that writes
    // into it is gone.
    QTemporaryDir scratch;
    testsupport::ScopedPdfPrinter printer{QDir(scratch.path()).filePath(QStringLiteral("bill.pdf"))};
    // 595 x 842 points is an A4 page, upright.
    printer.Use(QSize(595, 842), QPageLayout::Portrait);
    printBill(*form, false);
    const auto pdf = server.context().files.find("billpdf/" + std::to_string(bid) + ".pdf");
    ASSERT_TRUE(pdf.has_value()) << "the service rendered no bill";
    const std::vector<QStringList> lines = PageLines(pdf->bytes, 0);
    const QStringList labels{"报销人", "部门", "项目", "业务", "发票张数", "报销金额", "收款人", "开户行", "账号"};
    EXPECT_EQ(ValueAfter(lines, QStringLiteral("收款人"), labels).toStdString(), person.payee);
    EXPECT_EQ(ValueAfter(lines, QStringLiteral("账号"), labels).toStdString(), person.accountNo);

    // Forgets the requests of creating, loading and printing, so the lists below hold only what 提交
    // sends.
    server.clearRequests();
    form->OnBnClickedSubmit();
    settle();
    EXPECT_EQ(messages.count(), 0) << messages.texts().join("|").toStdString();
    EXPECT_EQ(sent("/agent/bill/submitBill", "payee"), std::vector<std::string>{person.payee});
    EXPECT_EQ(sent("/agent/bill/submitBill", "openingBank"), std::vector<std::string>{person.openingBank});
    EXPECT_EQ(sent("/agent/bill/submitBill", "accountNo"), std::vector<std::string>{person.accountNo});
}

// The counterpart of the case above: with no account on the bill, the form must neither show nor
// send another person's.
TEST_F(DemoBillChangeTest, SomeoneElsesBillWithoutBankDataLeavesTheCellsEmptyAndIsNotSubmittedToTheSignedInUser)
{
    signIn(admintest::kCashier);
    const standin::model::Bill bill = draft(standin::model::kGeneralBill);
    ASSERT_GT(bill.bid, 0);
    // On the cashier's own bill his bank data would be a fair answer, and the test would prove
    // nothing.
    ASSERT_NE(bill.uid, 1005);
    // Only the bill's three fields are emptied; the users' records keep theirs, so a value
    // borrowed from one of them would show in the form.
    server.context().model.write([&](standin::model::ModelData& data) {
        standin::model::Bill* stored = data.bills.find(bill.bid);
        stored->payee.clear();
        stored->openingBank.clear();
        stored->accountNo.clear();
    });
    openArea();
    CViewExpenseShowTable* form = show(bill.orgId, bill.bid);
    ASSERT_NE(form, nullptr);
    const ReimbBillInfo shown = form->MainPage()->GetBill();
    // Qt treats a null and an empty string as equal, so either passes.
    EXPECT_EQ(shown.payee, QString());
    EXPECT_EQ(shown.accountNo, QString());
    EXPECT_EQ(shown.openingBank, QString());

    // The payee is asked for, not taken from the signed-in user.
    server.clearRequests();
    form->OnBnClickedSubmit();
    settle();
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.texts().back(),
              QStringLiteral("报销人的收款账户信息尚未填写，\r\n请在报销单备注中填写开户银行、账号和收款人!"));
    EXPECT_TRUE(server.requestsFor("/agent/bill/submitBill").empty());
    // State 1 is the draft's state; refusing the submission must not move it.
    EXPECT_EQ(stateOf(bill.bid), 1);
}

// Follows one train ticket from the list's fee-type editor through its dialog to the stored
// invoice and back to the form's trips.
TEST_F(DemoBillChangeTest, ATravelBillOffersTheBuiltInFeeTypesAndATicketGivenTheTripFeeBecomesATrip)
{
    signIn(admintest::kCashier);
    const standin::model::Bill bill = draft(standin::model::kTravelBill);
    ASSERT_GT(bill.bid, 0) << "the demo cashier has no travel draft this month";
    // One of the bill's train tickets as a capture leaves it: no fee type, no trips.
    const int ticket = server.context().model.write([&](standin::model::ModelData& data) {
        for (standin::model::Invoice* invoice : data.invoices.all()) {
            // Takes the first train ticket of the bill and stops there, so the other invoices keep
            // the fee types that the loop over the list compares.
            if (invoice->bid != bill.bid || invoice->invoiceType != invoicekind::kRailwayTicket) continue;
            invoice->costType.clear();
            invoice->allopatry = "[]";
            return invoice->invId;
        }
        return 0;
    });
    ASSERT_GT(ticket, 0) << "the travel draft holds no train ticket";
    // The service's invoice field dictionary, as the program reads it at start-up, and an invoice
    // list that shows its 费用类型 column.
    const std::vector<InvTypeInfo> savedTypes = theConfig.m_vecInvType;
    // The configuration is shared by the whole process. The guard puts it back on every way out,
    // including the early return of a failed ASSERT, and is set before the first change.
    const auto restore = qScopeGuard([&] { theConfig.m_vecInvType = savedTypes; });
    std::vector<InvTypeInfo> types;
    QString version;
    ASSERT_EQ(theWebClient.GetInvoiceField(QString(), types, version), 0);
    StartupDataLoad::SortFieldsBySortNumber(types);
    theConfig.m_vecInvType = types;
    showInvoiceColumns({{"invoiceType", "发票类型"}, {"costType", "费用类型"}, {"trueAmount", "实报金额"}, {"cause", "事由"}});
    openArea();
    CViewExpenseShowTable* form = show(bill.orgId, bill.bid);
    ASSERT_NE(form, nullptr);
    // Counted after the ticket was stripped, so its saved trip must add exactly one: 2 trips here
    // would have to become 3.
    const size_t trips = form->MainPage()->GetBill().billInfo.allopatry.size();

    // The fee-type editor of every invoice of the bill offers both built-in fee types and opens on
    // the invoice's own.
    CViewExpenseList* view = area->InvoiceList();
    CListCtrlCl& list = *view->m_listInvoice;
    int feeColumn = -1;
    for (int c = 0; c < list.GetColumnCount(); ++c)
        if (list.GetColumnTitle(c) == QStringLiteral("费用类型")) feeColumn = c;
    ASSERT_GE(feeColumn, 0);
    // The fee types may arrive after the form is shown; an editor opened earlier could lack the
    // entries looked for below.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !view->FeeTypes().empty(); }));
    int ticketRow = -1;
    std::set<QString> opened;
    for (int row = 0; row < list.GetItemCount(); ++row) {
        const InvoiceInfo& invoice = view->Bill().invoices[size_t(row)];
        // Noted before the skip below, so the ticket's row is found whatever its type code. The
        // row also serves as index into the bill's invoices, so the list and the bill must stand
        // in the same order.
        if (invoice.invId == ticket) ticketRow = row;
        if (invoice.invoiceTypeCode == 101) continue;
        const QRect cell = list.GetSubItemRect(row, feeColumn);
        // Sent to the viewport, because a Qt scroll area takes its mouse events there and the
        // cell's rectangle is used in its coordinates.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        ASSERT_TRUE(view->m_comboFeeType->isVisible()) << row;
        EXPECT_NE(view->m_comboFeeType->findText(QStringLiteral("异地交通费")), -1);
        EXPECT_NE(view->m_comboFeeType->findText(QStringLiteral("差旅补贴")), -1);
        // The stripped ticket has no fee type to compare, so for it only the offered entries are
        // checked.
        if (!invoice.costType.isEmpty()) {
            EXPECT_EQ(view->m_comboFeeType->currentText(), invoice.costType) << invoice.invId;
            opened.insert(view->m_comboFeeType->currentText());
        }
        // One combo box serves all rows. Left open, it would let the next row's visibility check
        // pass without that row's click having done anything.
        view->m_comboFeeType->hide();
    }
    // The comparison in the loop passes over invoices without a fee type; these two checks make
    // sure that both built-in types were really met.
    EXPECT_TRUE(opened.count(QStringLiteral("异地交通费"))) << "no invoice of the bill opened on 异地交通费";
    EXPECT_TRUE(opened.count(QStringLiteral("差旅补贴"))) << "no invoice of the bill opened on 差旅补贴";
    ASSERT_GE(ticketRow, 0);

    // 修改发票信息 of the ticket: 异地交通费 is offered, and chosen it brings a trip to fill in.
    bool offered = false;
    modaldriver::WhenShown<CDlgBillInputModify>([&](CDlgBillInputModify* dialog) {
        CDlgBillInputModifyEdit* editor = dialog->Editor();
        const int at = editor->FeeCombo()->findText(QStringLiteral("异地交通费"));
        offered = at >= 0 && editor->FeeCombo()->findText(QStringLiteral("差旅补贴")) >= 0;
        // Each early way out ends the dialog, so a failure shows in the checks after it instead of
        // leaving the test waiting in a modal dialog.
        if (at < 0) return dialog->reject();
        editor->FeeCombo()->setCurrentIndex(at);
        // Choosing the fee type must bring exactly one trip to fill in; this also guards the index
        // 0 below.
        if (editor->m_vecTravelEdit.size() != 1) return dialog->reject();
        for (const auto& [key, control] : editor->m_vecTravelEdit[0]) {
            // The trip's fields are of several control types; the cast gives null for those that
            // are not line edits, and they are left as they are.
            auto* edit = qobject_cast<QLineEdit*>(control);
            if (!edit) continue;
            if (key == QStringLiteral("from")) edit->setText(QStringLiteral("南京南"));
            if (key == QStringLiteral("to")) edit->setText(QStringLiteral("北京南"));
            if (key == QStringLiteral("vehicle")) edit->setText(QStringLiteral("火车"));
        }
        dialog->Button(CDlgBillInputModify::SaveAndVerify)->click();
        // Still visible means the save did not go through; it is closed here, and the checks on
        // the service's data below then fail.
        if (dialog->isVisible()) dialog->reject();
    });
    view->OpenInvoiceDialog(ticketRow);
    EXPECT_TRUE(offered);
    EXPECT_EQ(messages.count(), 0) << messages.texts().join("|").toStdString();

    // The service holds the ticket as a trip, and the form lists it among the bill's trips.
    server.context().model.read([&](const standin::model::ModelData& data) {
        const standin::model::Invoice* stored = data.invoices.find(ticket);
        EXPECT_EQ(stored->costType, "异地交通费");
        // The trips are stored as text and were set to "[]" above, so finding the station proves
        // that the dialog's entry was saved.
        EXPECT_NE(stored->allopatry.find("南京南"), std::string::npos) << stored->allopatry;
        return 0;
    });
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] { return area->FormView()->MainPage()->GetBill().billInfo.allopatry.size() == trips + 1; }));
    bool listed = false;
    // The count alone would not tell which trip was added, so both ends must match on the same
    // trip.
    for (const TravelAllopatry& trip : area->FormView()->MainPage()->GetBill().billInfo.allopatry)
        listed = listed || (trip.from == QStringLiteral("南京南") && trip.to == QStringLiteral("北京南"));
    EXPECT_TRUE(listed) << "the form shows no trip 南京南 → 北京南";
}

}  // namespace
