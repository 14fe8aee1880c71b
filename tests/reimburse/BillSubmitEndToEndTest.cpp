// The real program under Xvfb against the demo stand-in: the cashier creates a general bill
// through 新建, then fills his account data into his draft's form, submits it and takes it back
// with 编辑. Screenshots "my-reimburse-submit-*.png".

#include "CashierEndToEnd.h"

namespace {

using namespace e2etest;

const QPoint kNewBillButton(262, 146);
// Places in the bill base-information dialog, from its corner.
const QPoint kCompanyBox(295, 194);
const QPoint kReimburserArrow(295, 262);
const QPoint kBillNameBox(200, 432);
const QPoint kProjectBox(200, 469);
const QPoint kBusinessBox(200, 500);
const QPoint kConfirmButton(107, 557);
// The account cells of the general form: bank, account number, payee; a blank place below.
const QPoint kBankCell(1543, 580);
const QPoint kAccountCell(1722, 580);
const QPoint kPayeeCell(1635, 597);
const QPoint kFormBlank(1582, 680);
const QRect kAccountCells(1450, 560, 420, 60);

class BillSubmitEndToEndTest : public CashierEndToEndTest
{
protected:
    // Clicks the cell, waits for its editor and types.
    void typeInto(const QPoint& place, const QString& text)
    {
        ASSERT_TRUE(clickAndWaitForRedrawn(place)) << "the cell did not open for typing";
        typeText(text);
    }
    size_t userReads() const { return count("/agent/users/getDepartAndUsers"); }
};

TEST_F(BillSubmitEndToEndTest, TheCashierCreatesABillThenSubmitsAndWithdrawsHisDraft)
{
    ChildProcess program;
    ASSERT_TRUE(openCashiersMonth(program)) << "the cashier's month did not open";

    // 新建: the demo agency's 周敏 as reimburser (the second company has no users); blanks in the
    // name are dropped.
    clickAt(kNewBillButton.x(), kNewBillButton.y());
    const QRect dialog = waitForDialog(program, "the bill dialog");
    ASSERT_FALSE(dialog.isEmpty());
    ASSERT_TRUE(waitForKeyboardOn(dialog)) << "the bill dialog did not take the keyboard";
    ASSERT_TRUE(waitForStill(dialog));
    const size_t usersRead = userReads();
    clickIn(dialog, kCompanyBox.x(), kCompanyBox.y());
    ASSERT_TRUE(waitForDialogCount(program, 2)) << "the company list did not drop down";
    key(QStringLiteral("Up"));  // the agency stands above the second company
    key(QStringLiteral("Return"));
    ASSERT_TRUE(waitForDialogCount(program, 1)) << "the company list stayed";
    ASSERT_TRUE(QTest::qWaitFor([&] { return userReads() > usersRead; }, testsupport::kPatientMs)) << "the agency's users were not read";
    ASSERT_TRUE(waitForStill(dialog));
    clickIn(dialog, kReimburserArrow.x(), kReimburserArrow.y());
    ASSERT_TRUE(waitForDialogCount(program, 2)) << "the reimbursers did not drop down";
    key(QStringLiteral("Return"));
    ASSERT_TRUE(waitForDialogCount(program, 1)) << "the reimbursers stayed";
    for (const auto& [place, text] : {std::pair{kBillNameBox, QStringLiteral("E2E bill")}, std::pair{kProjectBox, QStringLiteral("demo")},
                                      std::pair{kBusinessBox, QStringLiteral("demo")}}) {
        clickIn(dialog, place.x(), place.y());
        typeText(text);
    }
    screenshot(QStringLiteral("my-reimburse-submit-new-bill.png"));
    clickIn(dialog, kConfirmButton.x(), kConfirmButton.y());
    ASSERT_TRUE(QTest::qWaitFor([&] { return count("/agent/bill/createdBill") > 0; }, testsupport::kPatientMs)) << "no bill was created";
    EXPECT_EQ(lastSent("/agent/bill/createdBill", "billName"), "E2Ebill");
    EXPECT_EQ(lastSent("/agent/bill/createdBill", "uid"), "1001");  // 周敏
    EXPECT_EQ(lastSent("/agent/bill/createdBill", "reimbursementType"), "2");
    EXPECT_EQ(lastSent("/agent/bill/createdBill", "year"), std::to_string(QDate::currentDate().year()));
    EXPECT_EQ(lastSent("/agent/bill/createdBill", "month"), std::to_string(QDate::currentDate().month()));
    ASSERT_TRUE(waitUntilClosed(program));
    // The new bill is loaded.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const int bid = std::atoi(lastSent("/agent/bill/invoice/getReim", "bid").c_str());
            return bill(bid).billName == "E2Ebill";
        },
        testsupport::kPatientMs));
    screenshot(QStringLiteral("my-reimburse-submit-created.png"));

    // The draft of the second company: its account data typed into the form, then 提交.
    clickAt(kSecondCompany.x(), kSecondCompany.y());
    ASSERT_TRUE(QTest::qWaitFor([&] { return lastSent("/agent/bill/getBill", "orgId") == std::to_string(kSecondCompanyId); },
                                testsupport::kPatientMs));
    ASSERT_TRUE(openFirstMonth()) << "the month did not open";
    const int bid = openBill(0);
    ASSERT_NE(bid, 0);
    ASSERT_EQ(bill(bid).state, standin::model::kNotSubmitted);
    typeInto(kBankCell, QStringLiteral("ICBC"));
    typeInto(kAccountCell, QStringLiteral("6222000011112222"));
    typeInto(kPayeeCell, QStringLiteral("Zhao"));
    ASSERT_TRUE(clickAndWaitForRedrawn(kFormBlank, kAccountCells)) << "the last cell stayed open";
    const size_t monthReads = count("/agent/bill/getBill");
    clickAt(kSubmitButton.x(), kSubmitButton.y());
    ASSERT_TRUE(QTest::qWaitFor([&] { return bill(bid).state == standin::model::kWaiting; }, 15000))
        << "the draft was not submitted";
    // The navigator reads the month again and shows the submitted bill.
    ASSERT_TRUE(QTest::qWaitFor([&] { return count("/agent/bill/getBill") > monthReads; }, testsupport::kPatientMs));
    EXPECT_EQ(lastSent("/agent/bill/submitBill", "bid"), std::to_string(bid));
    EXPECT_EQ(lastSent("/agent/bill/submitBill", "payee"), "Zhao");
    screenshot(QStringLiteral("my-reimburse-submit-submitted.png"));

    // 编辑 takes it back.
    const size_t submittedReads = count("/agent/bill/getBill");
    // The pointer leaves the button first: xdotool's synchronous move to where the pointer already
    // rests waits for a motion that never comes, and the click would be lost.
    x11(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("1700"), QStringLiteral("300")});
    clickAt(kSubmitButton.x(), kSubmitButton.y());
    ASSERT_TRUE(QTest::qWaitFor([&] { return bill(bid).state == standin::model::kNotSubmitted; }, 15000))
        << "the bill was not taken back";
    EXPECT_EQ(lastSent("/agent/bill/rollbackReimb", "bid"), std::to_string(bid));
    EXPECT_TRUE(QTest::qWaitFor([&] { return count("/agent/bill/getBill") > submittedReads; }, testsupport::kPatientMs));
    screenshot(QStringLiteral("my-reimburse-submit-withdrawn.png"));
    closeProgram(program);
}

}  // namespace
