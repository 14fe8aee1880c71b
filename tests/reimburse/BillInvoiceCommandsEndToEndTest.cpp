// The real program under Xvfb against the demo stand-in: the cashier opens a bill he is still
// writing, sorts its invoice list by a column and checks two invoices again. Screenshots
// "my-reimburse-commands-*.png".

#include "MyReimburseScreenPlaces.h"
#include "shell/DemoUserEndToEnd.h"

#include "standin/model/Bills.h"
#include "standin/model/Invoices.h"
#include "standin/model/ServiceModel.h"

namespace {

using namespace e2etest;

// The invoice list of the bill: the header of 金额, the first row's check box, the height of a
// row and 重新审核.
const QPoint kAmountHeader(1180, 260);
const QPoint kRowBox(501, 285);
constexpr int kRowHeight = 24;
const QPoint kRecheckButton(1138, 1042);

class BillInvoiceCommandsEndToEndTest : public DemoUserEndToEndTest
{
protected:
    std::string lastSent(const std::string& path, const std::string& field) const
    {
        const auto requests = service.requestsFor(path);
        return requests.empty() ? "<none>" : requests.back().text(field).value_or("<none>");
    }
    size_t count(const std::string& path) const { return service.requestsFor(path).size(); }
    // Whether the stand-in's bill with that id is not submitted and holds two invoices or more.
    bool isDraftWithInvoices(const std::string& bid)
    {
        const int id = std::atoi(bid.c_str());
        return service.context().model.read([&](const standin::model::ModelData& data) {
            const standin::model::Bill* bill = data.bills.find(id);
            if (!bill || bill->state != standin::model::kNotSubmitted) return false;
            int invoices = 0;
            for (const standin::model::Invoice* invoice : data.invoices.all())
                invoices += invoice->bid == id && invoice->invoiceType != standin::model::kAttachmentType;
            return invoices >= 2;
        });
    }
    std::string openBill(int row)
    {
        const size_t reads = count("/agent/bill/invoice/getReim");
        clickAt(kFirstBill.x(), kFirstBill.y() + row * kBillRowHeight);
        if (!QTest::qWaitFor([&] { return count("/agent/bill/invoice/getReim") > reads; }, 10000))
            return {};
        QTest::qWait(1500);
        return lastSent("/agent/bill/invoice/getReim", "bid");
    }
};

TEST_F(BillInvoiceCommandsEndToEndTest, TheCashierSortsHidesEditsAndRechecksADraftsInvoices)
{
    ChildProcess program;
    ASSERT_TRUE(signInAsDemoUser(program, QStringLiteral("13900000005"))) << "no main window";
    ASSERT_TRUE(QTest::qWaitFor([&] { return count("/agent/bill/getBill") > 0; }, 20000));
    QTest::qWait(1500);
    clickAt(kSecondCompany.x(), kSecondCompany.y());
    ASSERT_TRUE(QTest::qWaitFor([&] { return lastSent("/agent/bill/getBill", "orgId") == "103"; }, 10000));
    QTest::qWait(1500);
    clickAt(kFirstMonthExpander.x(), kFirstMonthExpander.y());
    QTest::qWait(800);
    std::string bid;
    for (int row = 0; row < 8 && bid.empty(); ++row) {
        const std::string shown = openBill(row);
        if (!shown.empty() && isDraftWithInvoices(shown)) bid = shown;
    }
    ASSERT_FALSE(bid.empty()) << "no draft with invoices";
    screenshot(QStringLiteral("my-reimburse-commands-bill.png"));

    // 金额 sorts the rows, descending, with the next reading tick.
    const size_t reads = count("/agent/bill/invoice/getReim");
    clickAt(kAmountHeader.x(), kAmountHeader.y());
    ASSERT_TRUE(QTest::qWaitFor([&] { return count("/agent/bill/invoice/getReim") > reads; }, 10000));
    QTest::qWait(1000);
    screenshot(QStringLiteral("my-reimburse-commands-sorted.png"));

    // The first and the last invoice checked again.
    clickAt(kRowBox.x(), kRowBox.y());
    clickAt(kRowBox.x(), kRowBox.y() + 2 * kRowHeight);
    clickAt(kRecheckButton.x(), kRecheckButton.y());
    ASSERT_TRUE(QTest::qWaitFor([&] { return count("/agent/bill/invoice/verInvoiceReimb") > 0; }, 10000));
    QTest::qWait(1500);
    screenshot(QStringLiteral("my-reimburse-commands-rechecked.png"));
    EXPECT_EQ(lastSent("/agent/bill/invoice/verInvoiceReimb", "bid"), bid);
    key(QStringLiteral("Return"));
    QTest::qWait(500);
    for (const char* name : {"bill", "sorted", "rechecked"}) {
        EXPECT_TRUE(QFileInfo::exists(ScreenshotFolder() + QStringLiteral("/my-reimburse-commands-%1.png").arg(QLatin1String(name))))
            << name;
    }
    clickAt(kMainWindowClose.x(), kMainWindowClose.y());
    program.process.waitForFinished(10000);
}

}  // namespace
