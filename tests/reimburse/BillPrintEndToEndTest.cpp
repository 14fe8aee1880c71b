// The real program under Xvfb against the demo stand-in, printing into a PDF file
// (TALVORIUM_PRINT_TO_PDF): the cashier prints his draft bill's 报销单表 and its first invoice,
// two pages. Screenshot "print-bill.png" with the first printed page beside it.

#include "CashierEndToEnd.h"

#include "support/TestEnvironment.h"
#include "support/Waits.h"

namespace {

using namespace e2etest;

// Places in the print choice dialog, from its corner: the box 报销单明细表 and the first row's box.
const QPoint kDetailTableBox(120, 34);
const QPoint kFirstRowBox(32, 124);
const QRect kFirstRow(20, 114, 400, 20);

class BillPrintEndToEndTest : public CashierEndToEndTest
{
};

TEST_F(BillPrintEndToEndTest, TheBillTableAndOneInvoicePrintOnTwoPages)
{
    const QString pdf = testsupport::FreshFolder(QStringLiteral("e2e-print-bill")) + QStringLiteral("/printed.pdf");
    environment.insert(QStringLiteral("TALVORIUM_PRINT_TO_PDF"), pdf);
    ChildProcess program;
    ASSERT_TRUE(openCashiersMonth(program)) << "the cashier's month did not open";
    ASSERT_NE(openBill(0), 0);

    clickAt(kPrintButton.x(), kPrintButton.y());
    const QRect choice = waitForDialog(program, "the print choice");
    ASSERT_EQ(choice, QRect(192, 162, 1536, 756)) << "the places below are those of the dialog centred at 80 % by 70 % of the screen";
    // The rows listed and the preview drawn; each box then shows its click before the next.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !testsupport::InkBox(grabScreen().copy(kFirstRow.translated(choice.topLeft()))).isEmpty(); }))
        << "no row listed";
    ASSERT_TRUE(waitForStill(choice));
    ASSERT_TRUE(clickAndWaitForRedrawn(choice.topLeft() + kDetailTableBox)) << "报销单明细表 was not ticked off";
    ASSERT_TRUE(clickAndWaitForRedrawn(choice.topLeft() + kFirstRowBox)) << "the first row was not ticked";
    clickIn(choice, kPrintChoiceConfirm.x(), kPrintChoiceConfirm.y());
    EXPECT_EQ(printedPages(program, pdf, QStringLiteral("print-bill.png")), 2);
    EXPECT_EQ(lastSent("/agent/bill/creatpdf", "bid"), lastSent("/agent/bill/invoice/getReim", "bid"));
    closeProgram(program);
}

}  // namespace
