// The real program under Xvfb against the demo stand-in: the cashier opens a bill he is still
// writing, sorts its invoice list by a column, hides one column and shows 实报金额 through the
// header's menu, enters an amount above the invoice's face and checks two invoices again.
// Screenshots "my-reimburse-commands-*.png".

#include "CashierEndToEnd.h"

#include "foundation/CGlobalConfig.h"
#include "standin/model/Bills.h"
#include "standin/model/Invoices.h"
#include "standin/model/ServiceModel.h"
#include "support/Waits.h"

namespace {

using namespace e2etest;

// The invoice list of the bill, narrowed beside the whole form: the header of 开票日期, the first
// row's check box, the height of a row and 重新审核; the ends of its horizontal scroll bar and,
// scrolled to the right end, the first row's 实报金额 once that column is shown.
const QPoint kDateHeader(887, 246);
const QPoint kRowBox(501, 272);
constexpr int kRowHeight = 24;
const QPoint kRecheckButton(1003, 1051);
const QPoint kScrollBarLeftEnd(505, 1028);
const QPoint kScrollBarRightEnd(1090, 1028);
const QPoint kFirstTrueAmount(1060, 272);
// The column menu's keys from its opening: the second entry of 发票信息 (发票代码), and the
// second entry of the last group, 报销信息 (实报金额).
const QStringList kHideInvoiceCode{"Down", "Right", "Down", "Return"};
const QStringList kShowTrueAmount{"Up", "Right", "Down", "Return"};

class BillInvoiceCommandsEndToEndTest : public CashierEndToEndTest
{
protected:
    // Whether the stand-in's bill with that id is not submitted and holds two invoices or more.
    bool isDraftWithInvoices(const std::string& bid)
    {
        const int id = std::atoi(bid.c_str());
        return service.context().model.read([&](const standin::model::ModelData& data) {
            const standin::model::Bill* bill = data.bills.find(id);
            if (!bill || bill->state != standin::model::kNotSubmitted) return false;
            int invoices = 0;
            for (const standin::model::Invoice* invoice : data.invoices.all())
                invoices += invoice->bid == id && invoice->invoiceType != invoicekind::kAttachment;
            return invoices >= 2;
        });
    }
    // A right click on the list's header opens the column menu, which the keys walk.
    void chooseInColumnMenu(const ChildProcess& program, const QStringList& keys)
    {
        // No --sync: the pointer may already stand there, and a move that moves nothing never ends.
        x11(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(kDateHeader.x() - 80),
                                        QString::number(kDateHeader.y()), QStringLiteral("click"), QStringLiteral("3")});
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !dialogWindow(program.process).isEmpty(); }))
            << "no column menu";
        ASSERT_TRUE(waitForStill());
        // Each key moves the highlight, opens a submenu or ends the menu: drawn before the next.
        for (const QString& name : keys) {
            const QImage before = grabScreen();
            key(name);
            ASSERT_TRUE(waitForRedrawn(before)) << name.toStdString() << " did nothing in the menu";
        }
        ASSERT_TRUE(waitUntilClosed(program)) << "the menu stayed";
    }
    void clickRepeatedly(const QPoint& at, int times)
    {
        const QImage before = grabScreen();
        x11(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                        QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(times),
                                        QStringLiteral("--delay"), QStringLiteral("300"), QStringLiteral("1")});
        ASSERT_TRUE(waitForRedrawn(before)) << "the list did not scroll";
    }
    // The face amount (价税合计) of the stand-in's invoice with that id.
    std::string faceAmountOf(const std::string& invId)
    {
        const int id = std::atoi(invId.c_str());
        return service.context().model.read([&](const standin::model::ModelData& data) {
            for (const standin::model::Invoice* invoice : data.invoices.all())
                if (invoice->invId == id) return invoice->amountTax;
            return std::string("<no invoice>");
        });
    }
    // The view-3 digits of the column with that title in the dictionary the program wrote at exit.
    static QString StoredPosition(const QString& title)
    {
        QString version;
        std::vector<TitleFieldInfo> fields;
        theConfig.ReadTitleFieldXml(version, fields);
        for (const TitleFieldInfo& field : fields)
            if (field.FieldNameCN == title) return field.OrderIndex.mid(6, 3);
        return QStringLiteral("<none>");
    }
};

TEST_F(BillInvoiceCommandsEndToEndTest, TheCashierSortsHidesEditsAndRechecksADraftsInvoices)
{
    ChildProcess program;
    ASSERT_TRUE(openCashiersMonth(program)) << "the cashier's month did not open";
    std::string bid;
    for (int row = 0; row < 8 && bid.empty(); ++row) {
        const int shown = openBill(row);
        if (shown != 0 && isDraftWithInvoices(std::to_string(shown))) bid = std::to_string(shown);
    }
    ASSERT_FALSE(bid.empty()) << "no draft with invoices";
    screenshot(QStringLiteral("my-reimburse-commands-bill.png"));

    // 开票日期 sorts the rows with the next reading tick.
    const size_t reads = count("/agent/bill/invoice/getReim");
    clickAt(kDateHeader.x(), kDateHeader.y());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return count("/agent/bill/invoice/getReim") > reads; }));
    screenshot(QStringLiteral("my-reimburse-commands-sorted.png"));

    // 发票代码 leaves the list; 实报金额, offered but not shown, comes in as its last column.
    chooseInColumnMenu(program, kHideInvoiceCode);
    screenshot(QStringLiteral("my-reimburse-commands-hidden.png"));
    chooseInColumnMenu(program, kShowTrueAmount);

    // An amount above the face is sent as the face amount, and the status bar says so in red.
    clickRepeatedly(kScrollBarRightEnd, 12);
    const size_t updates = count("/agent/bill/invoice/updateReimb");
    ASSERT_TRUE(clickAndWaitForRedrawn(kFirstTrueAmount)) << "the amount did not open for typing";
    key(QStringLiteral("ctrl+a"));
    typeText(QStringLiteral("99999"));
    key(QStringLiteral("Return"));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return count("/agent/bill/invoice/updateReimb") > updates; })) << "no amount sent";
    screenshot(QStringLiteral("my-reimburse-commands-capped.png"));
    const std::string invId = lastSent("/agent/bill/invoice/updateReimb", "reimbId");
    EXPECT_EQ(lastSent("/agent/bill/invoice/updateReimb", "trueAmount"), faceAmountOf(invId));
    clickRepeatedly(kScrollBarLeftEnd, 12);

    // The first and the last invoice checked again.
    clickAt(kRowBox.x(), kRowBox.y());
    clickAt(kRowBox.x(), kRowBox.y() + 2 * kRowHeight);
    clickAt(kRecheckButton.x(), kRecheckButton.y());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return count("/agent/bill/invoice/verInvoiceReimb") > 0; }));
    screenshot(QStringLiteral("my-reimburse-commands-rechecked.png"));
    EXPECT_EQ(lastSent("/agent/bill/invoice/verInvoiceReimb", "bid"), bid);
    key(QStringLiteral("Return"));
    ASSERT_TRUE(waitUntilClosed(program)) << "the message stayed";
    for (const char* name : {"bill", "sorted", "hidden", "capped", "rechecked"}) {
        EXPECT_TRUE(QFileInfo::exists(ScreenshotFolder() + QStringLiteral("/my-reimburse-commands-%1.png").arg(QLatin1String(name))))
            << name;
    }
    clickAt(kMainWindowClose.x(), kMainWindowClose.y());
    ASSERT_TRUE(program.process.waitForFinished(testsupport::kPatientMs));
    // The column choice lasts: written to the dictionary's file at exit.
    EXPECT_EQ(StoredPosition(QStringLiteral("发票代码")), QStringLiteral("999"));
    EXPECT_NE(StoredPosition(QStringLiteral("实报金额")), QStringLiteral("999"));
}

}  // namespace
