// The real program under Xvfb against the demo stand-in, printing into a PDF file
// (TALVORIUM_PRINT_TO_PDF): the finance user ticks two invoices on 发票管理 and prints them, a
// page each. Screenshot "print-invoices.png" with the first printed page beside it.

#include "FinanceUserEndToEnd.h"

#include "support/TestEnvironment.h"
#include "support/Waits.h"

namespace {

using namespace e2etest;

const QPoint kPrintButton(797, 1019);
// 打印 of the choice dialog that asks for invoices, attachments and vouchers, from its corner.
const QPoint kChoicePrintButton(57, 90);

class PrintInvoicesEndToEndTest : public FinanceUserEndToEndTest
{
};

TEST_F(PrintInvoicesEndToEndTest, TwoTickedInvoicesPrintOnTwoPages)
{
    const QString pdf = testsupport::FreshFolder(QStringLiteral("e2e-print-invoices")) + QStringLiteral("/printed.pdf");
    environment.insert(QStringLiteral("TALVORIUM_PRINT_TO_PDF"), pdf);
    ChildProcess program;
    ASSERT_TRUE(queryInvoices(program)) << "发票管理 was not queried";
    tickFirstRows(2);

    clickAt(kPrintButton.x(), kPrintButton.y());
    const QRect choice = waitForDialog(program, "the print choice");
    ASSERT_FALSE(choice.isEmpty());
    ASSERT_TRUE(waitForStill(choice));
    clickIn(choice, kChoicePrintButton.x(), kChoicePrintButton.y());
    EXPECT_EQ(printedPages(program, pdf, QStringLiteral("print-invoices.png")), 2);
    clickAt(kMainWindowClose.x(), kMainWindowClose.y());
    program.process.waitForFinished(testsupport::kPatientMs);
}

}  // namespace
