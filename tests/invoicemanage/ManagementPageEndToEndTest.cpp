// The real program under Xvfb against the demo stand-in: the finance user opens 发票管理, picks a
// period of the selected company, and opens an invoice of the list in the detail dialog; deletes
// a ticked invoice with the SMS code; and lists the invoices billed this month through the
// 开票日期 range. Screenshots "invoice-manage.png", "invoice-detail.png", "invoice-delete.png"
// and "invoice-manage-billing-month.png".

#include "FinanceUserEndToEnd.h"

#include "standin/model/ServiceModel.h"
#include "standin/model/Sessions.h"
#include "support/Waits.h"

#include <QDate>

namespace {

using namespace e2etest;

// The time tree's root row, and the list's first row below its header.
const QPoint kTimeTreeRoot(300, 262);
const QPoint kFirstListRow(900, 275);
// The two date fields of 开票日期.
const QPoint kBillingDateFrom(1474, 203);
const QPoint kBillingDateTo(1635, 203);

// Whether the list's row of that index shows text.
bool RowShowsText(const QImage& screen, int row)
{
    const QRect band(560, kFirstListRow.y() - 8 + row * kInvoiceRowHeight, 1330, 16);
    int dark = 0;
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x) dark += qGray(screen.pixel(x, y)) < 128;
    return dark > 20;
}

class ManagementPageEndToEndTest : public FinanceUserEndToEndTest
{
protected:
    // Signs the finance user in and opens 发票管理 on the top company's periods.
    void openInvoiceManagement(ChildProcess& program)
    {
        ASSERT_TRUE(signInAsDemoUser(program, QStringLiteral("13900000002"))) << "no main window";
        clickAt(kInvoiceManageButton.x(), kInvoiceManageButton.y());
        // The page loads the companies and the periods of the top one; its root asks for every period.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return invoiceQueries() >= 1; })) << "the page asked for no invoices";
    }
};

TEST_F(ManagementPageEndToEndTest, TheFinanceUserBrowsesAPeriodAndOpensAnInvoice)
{
    ChildProcess program;
    openInvoiceManagement(program);
    if (HasFatalFailure())
        return;
    const auto first = service.requestsFor("/agent/invoice/getInvoices").back();
    EXPECT_EQ(first.text("year").value_or("?"), "");

    // The first period under the root.
    clickAt(kTimeTreeRoot.x(), kTimeTreeRoot.y());
    key(QStringLiteral("Down"));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return invoiceQueries() >= 2; })) << "choosing a period asked nothing";
    const auto period = service.requestsFor("/agent/invoice/getInvoices").back();
    EXPECT_EQ(period.text("year").value_or("").size(), 4u);
    EXPECT_FALSE(period.text("month").value_or("").empty());
    EXPECT_EQ(period.text("day").value_or("?"), "");
    screenshot(QStringLiteral("invoice-manage.png"));

    // Back on the root every invoice of the company is listed, so the first row is there whatever
    // the demo month holds; a double click on it opens the detail dialog.
    key(QStringLiteral("Up"));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return invoiceQueries() >= 3; })) << "the root asked nothing";
    ASSERT_TRUE(waitForStill()) << "the list kept changing";
    doubleClickAt(kFirstListRow);
    QRect dialog;
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !(dialog = dialogWindow(program.process)).isEmpty(); }))
        << "the detail dialog did not open";
    ASSERT_TRUE(waitForStill(dialog)) << "its pictures kept changing";  // they arrive from a worker
    screenshot(QStringLiteral("invoice-detail.png"));
    // Closed, the page reads the shown page again.
    const size_t before = invoiceQueries();
    key(QStringLiteral("Escape"));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return dialogWindow(program.process).isEmpty(); }));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return invoiceQueries() > before; }));

    EXPECT_TRUE(QFileInfo::exists(ScreenshotFolder() + QStringLiteral("/invoice-manage.png")));
    EXPECT_TRUE(QFileInfo::exists(ScreenshotFolder() + QStringLiteral("/invoice-detail.png")));
    clickAt(kMainWindowClose.x(), kMainWindowClose.y());
    program.process.waitForFinished(testsupport::kPatientMs);
}

TEST_F(ManagementPageEndToEndTest, TheFinanceUserDeletesATickedInvoiceWithTheSmsCode)
{
    ChildProcess program;
    openInvoiceManagement(program);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(waitForStill()) << "the list kept changing";
    clickAt(kFirstRowCheckBox.x(), kFirstRowCheckBox.y());
    key(QStringLiteral("shift+Delete"));
    QRect dialog;
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !(dialog = dialogWindow(program.process)).isEmpty(); }))
        << "the code dialog did not open";
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !service.requestsFor("/invoices/getMobile").empty(); }));
    // The code field has the focus: Tab reaches 获取校验码, which hands the focus back.
    ASSERT_TRUE(waitForKeyboardOn(dialog)) << "the code dialog did not take the keyboard";
    ASSERT_TRUE(waitForStill(dialog));
    key(QStringLiteral("Tab"));
    key(QStringLiteral("space"));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !service.requestsFor("/invoices/getMobileCode").empty(); }))
        << "no code was asked for";
    // The dialog waits for the answer disabled, then takes keys again; its right part counts
    // the seconds down on 获取校验码 and never stands still.
    const QRect steadyPart(dialog.topLeft(), QSize(dialog.width() * 6 / 10, dialog.height()));
    ASSERT_TRUE(waitForStill(steadyPart));
    typeText(QString::fromStdString(standin::model::Sessions::kDemoSmsCode));
    screenshot(QStringLiteral("invoice-delete.png"), steadyPart);
    const size_t before = invoiceQueries();
    key(QStringLiteral("Return"));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !service.requestsFor("/invoices/deleteInvoices").empty(); }))
        << "nothing was deleted";
    const auto deletion = service.requestsFor("/invoices/deleteInvoices").front();
    EXPECT_EQ(deletion.text("mobileCode").value_or(""), standin::model::Sessions::kDemoSmsCode);
    const int invId = std::atoi(deletion.text("invIds").value_or("0").c_str());
    ASSERT_GT(invId, 0);
    // "删除完毕!" comes once the page has read its trees and list again; the invoice is gone.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !dialogWindow(program.process).isEmpty() && invoiceQueries() > before; }))
        << "no message after the deletion";
    EXPECT_TRUE(service.context().model.read([invId](const standin::model::ModelData& data) {
        return data.invoices.find(invId) == nullptr;
    }));
    // Return is for the box once it has the keyboard; on a busy machine the window manager hands
    // it over a moment after the box is mapped.
    const QRect done = waitForDialog(program, "删除完毕!");
    ASSERT_TRUE(waitForKeyboardOn(done)) << "删除完毕! did not take the keyboard";
    key(QStringLiteral("Return"));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return dialogWindow(program.process).isEmpty(); }));
    EXPECT_TRUE(QFileInfo::exists(ScreenshotFolder() + QStringLiteral("/invoice-delete.png")));
    clickAt(kMainWindowClose.x(), kMainWindowClose.y());
    program.process.waitForFinished(testsupport::kPatientMs);
}

// A 开票日期 range over this month lists the company's invoices billed in it, and no others.
TEST_F(ManagementPageEndToEndTest, ABillingDateRangeOfThisMonthListsThatMonthsInvoices)
{
    ChildProcess program;
    openInvoiceManagement(program);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(waitForStill()) << "the list kept changing";
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    const QDate last = first.addMonths(1).addDays(-1);
    clickAt(kBillingDateFrom.x(), kBillingDateFrom.y());
    typeText(first.toString(QStringLiteral("yyyy-MM-dd")));
    clickAt(kBillingDateTo.x(), kBillingDateTo.y());
    typeText(last.toString(QStringLiteral("yyyy-MM-dd")));
    const size_t before = invoiceQueries();
    clickAt(kQueryButton.x(), kQueryButton.y());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return invoiceQueries() > before; })) << "查询 asked nothing";
    const auto query = service.requestsFor("/agent/invoice/getInvoices").back();
    EXPECT_EQ(query.text("billingDate").value_or(""),
              (first.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('#') + last.toString(QStringLiteral("yyyy-MM-dd"))).toStdString());
    EXPECT_EQ(query.text("year").value_or("?"), "");  // every period of the company

    // What the company holds of this month, as the page lists it (attachments and purchase
    // invoices not yet put in stay out).
    const int orgId = std::atoi(query.text("orgId").value_or("0").c_str());
    const std::string month = first.toString(QStringLiteral("yyyy-MM")).toStdString();
    const int expected = service.context().model.read([&](const standin::model::ModelData& data) {
        int found = 0;
        for (const standin::model::Invoice* invoice : data.invoices.all())
            found += invoice->orgId == orgId && invoice->invoiceType != invoicekind::kAttachment &&
                     !(invoice->purchase && !invoice->putIn) && invoice->billingDate.starts_with(month);
        return found;
    });
    ASSERT_GT(expected, 0) << "the demo company has no invoice billed this month";
    ASSERT_LT(expected, 20) << "more rows than the list shows at once";
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        const QImage screen = grabScreen();
        return RowShowsText(screen, expected - 1) && !RowShowsText(screen, expected);
    }))
        << "the list does not show the month's " << expected << " invoices";
    ASSERT_TRUE(waitForStill());
    screenshot(QStringLiteral("invoice-manage-billing-month.png"));
    clickAt(kMainWindowClose.x(), kMainWindowClose.y());
    program.process.waitForFinished(testsupport::kPatientMs);
}

}  // namespace

TEST_F(ManagementPageEndToEndTest, CtrlATicksEveryPageRightAfterThePageIsOpened)
{
    ChildProcess program;
    openInvoiceManagement(program);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(waitForStill()) << "the page kept changing";
    // No click inside the page: the keys go wherever the toolbar left the focus.
    key(QStringLiteral("ctrl+a"));
    const auto allPages = [&] {
        for (const auto& request : service.requestsFor("/agent/invoice/getInvoices"))
            if (request.text("length").value_or("") == "200") return true;
        return false;
    };
    EXPECT_TRUE(testsupport::WaitUntil(allPages)) << "Ctrl+A asked for no page of the query";
}

TEST_F(ManagementPageEndToEndTest, CtrlATicksEveryPageAfterTheToolbarLeftThePageAndCameBackTwice)
{
    ChildProcess program;
    openInvoiceManagement(program);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(waitForStill()) << "the page kept changing";
    // To 报销单审核 and back by the toolbar, twice, without a click inside the page.
    const QPoint reviewButton(188, 78);
    for (int round = 0; round < 2; ++round) {
        const size_t billsAsked = service.requestsFor("/agent/bill/getBill").size();
        clickAt(reviewButton.x(), reviewButton.y());
        if (round == 0) {
            ASSERT_TRUE(testsupport::WaitUntil([&] { return service.requestsFor("/agent/bill/getBill").size() > billsAsked; }))
                << "报销单审核 did not open";
        }
        ASSERT_TRUE(waitForStill());
        clickAt(kInvoiceManageButton.x(), kInvoiceManageButton.y());
        ASSERT_TRUE(waitForStill());
    }
    key(QStringLiteral("ctrl+a"));
    const auto allPages = [&] {
        for (const auto& request : service.requestsFor("/agent/invoice/getInvoices"))
            if (request.text("length").value_or("") == "200") return true;
        return false;
    };
    EXPECT_TRUE(testsupport::WaitUntil(allPages)) << "Ctrl+A asked for no page of the query";
    screenshot(QStringLiteral("invoice-manage-keys-after-switching.png"));
    clickAt(kMainWindowClose.x(), kMainWindowClose.y());
    program.process.waitForFinished(testsupport::kPatientMs);
}
