// The real program under Xvfb against the demo stand-in, with SANE's test scanner as scripts/run
// lends it to a machine without a scanner: the cashier opens his draft of this month and 扫描仪
// scans the feeder's pages into it; they show in the bill's invoice list. Screenshot
// "my-reimburse-scanned.png".

#include "CashierEndToEnd.h"

#include "support/SaneTestBackend.h"
#include "support/Waits.h"

namespace {

using namespace e2etest;

class BillScannerEndToEndTest : public CashierEndToEndTest
{
protected:
    void SetUp() override
    {
        // Before the harness copies the environment for the program.
        testsupport::ConfigureSaneTestBackend(1, QStringLiteral("test-picture \"Color pattern\""));
        CashierEndToEndTest::SetUp();
    }
};

TEST_F(BillScannerEndToEndTest, TheScannerPutsItsPagesIntoTheDraft)
{
    ChildProcess program;
    ASSERT_TRUE(openCashiersMonth(program)) << "the cashier's month did not open";
    const int bid = openBill(0);
    ASSERT_NE(bid, 0);
    ASSERT_EQ(bill(bid).state, standin::model::kNotSubmitted);
    const size_t before = invoicesOf(bid).size();

    ASSERT_NO_FATAL_FAILURE(clickCaptureButton(kScannerFace, "扫描仪"));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return invoicesOf(bid).size() > before; })) << "no scanned page was uploaded";
    // The feeder's ten pages arrive one by one; the list shows them once their check has run.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return invoicesOf(bid).size() == before + 10; }))
        << invoicesOf(bid).size() - before << " pages uploaded";
    const size_t reads = count("/agent/bill/invoice/getReim");
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        for (const auto& invoice : invoicesOf(bid))
            if (invoice.examineState == standin::model::kChecking) return false;
        return count("/agent/bill/invoice/getReim") > reads;
    })) << "the scanned pages stayed in check";
    // One more read of the bill after every check had ended: the list then holds the checked rows,
    // and the screenshot waits for the screen to stand still.
    const size_t checkedReads = count("/agent/bill/invoice/getReim");
    ASSERT_TRUE(testsupport::WaitUntil([&] { return count("/agent/bill/invoice/getReim") > checkedReads; }))
        << "the list did not read the checked pages";
    screenshot(QStringLiteral("my-reimburse-scanned.png"));
    closeProgram(program);
}

}  // namespace
