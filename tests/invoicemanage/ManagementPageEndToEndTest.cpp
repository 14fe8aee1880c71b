// The real program under Xvfb against the demo stand-in: the finance user opens 发票管理, picks a
// period of the selected company, and opens an invoice of the list in the detail dialog; then
// deletes a ticked invoice with the SMS code. Screenshots "invoice-manage.png",
// "invoice-detail.png" and "invoice-delete.png".

#include "shell/DemoUserEndToEnd.h"

#include "standin/model/ServiceModel.h"
#include "standin/model/Sessions.h"

namespace {

using namespace e2etest;

// Places on the 1920x1080 screen of the finance user's main window.
const QPoint kInvoiceManageButton(312, 78);
// The time tree's root row, and the list's first row below its header.
const QPoint kTimeTreeRoot(300, 262);
const QPoint kFirstListRow(900, 275);
// The first row's cell in the list's check-box column.
const QPoint kFirstRowCheckBox(492, 275);

class ManagementPageEndToEndTest : public DemoUserEndToEndTest
{
protected:
    size_t invoiceQueries() const { return service.requestsFor("/agent/invoice/getInvoices").size(); }

    // Signs the finance user in and opens 发票管理 on the top company's periods.
    void openInvoiceManagement(ChildProcess& program)
    {
        ASSERT_TRUE(signInAsDemoUser(program, QStringLiteral("13900000002"))) << "no main window";
        clickAt(kInvoiceManageButton.x(), kInvoiceManageButton.y());
        // The page loads the companies and the periods of the top one; its root asks for every period.
        ASSERT_TRUE(QTest::qWaitFor([&] { return invoiceQueries() >= 1; }, testsupport::kPatientMs)) << "the page asked for no invoices";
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return invoiceQueries() >= 2; }, testsupport::kPatientMs)) << "choosing a period asked nothing";
    const auto period = service.requestsFor("/agent/invoice/getInvoices").back();
    EXPECT_EQ(period.text("year").value_or("").size(), 4u);
    EXPECT_FALSE(period.text("month").value_or("").empty());
    EXPECT_EQ(period.text("day").value_or("?"), "");
    screenshot(QStringLiteral("invoice-manage.png"));

    // Back on the root every invoice of the company is listed, so the first row is there whatever
    // the demo month holds; a double click on it opens the detail dialog.
    key(QStringLiteral("Up"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return invoiceQueries() >= 3; }, testsupport::kPatientMs)) << "the root asked nothing";
    ASSERT_TRUE(waitForStill()) << "the list kept changing";
    doubleClickAt(kFirstListRow);
    QRect dialog;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(dialog = dialogWindow(program.process)).isEmpty(); }, testsupport::kPatientMs))
        << "the detail dialog did not open";
    ASSERT_TRUE(waitForStill(dialog)) << "its pictures kept changing";  // they arrive from a worker
    screenshot(QStringLiteral("invoice-detail.png"));
    // Closed, the page reads the shown page again.
    const size_t before = invoiceQueries();
    key(QStringLiteral("Escape"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogWindow(program.process).isEmpty(); }, testsupport::kPatientMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return invoiceQueries() > before; }, testsupport::kPatientMs));

    EXPECT_TRUE(QFileInfo::exists(ScreenshotFolder() + QStringLiteral("/invoice-manage.png")));
    EXPECT_TRUE(QFileInfo::exists(ScreenshotFolder() + QStringLiteral("/invoice-detail.png")));
    clickAt(kMainWindowClose.x(), kMainWindowClose.y());
    program.process.waitForFinished(10000);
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(dialog = dialogWindow(program.process)).isEmpty(); }, testsupport::kPatientMs))
        << "the code dialog did not open";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service.requestsFor("/invoices/getMobile").empty(); }, testsupport::kPatientMs));
    // The code field has the focus: Tab reaches 获取校验码, which hands the focus back.
    ASSERT_TRUE(waitForKeyboardOn(dialog)) << "the code dialog did not take the keyboard";
    ASSERT_TRUE(waitForStill(dialog));
    key(QStringLiteral("Tab"));
    key(QStringLiteral("space"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service.requestsFor("/invoices/getMobileCode").empty(); }, testsupport::kPatientMs))
        << "no code was asked for";
    // The dialog waits for the answer disabled, then takes keys again; its right part counts
    // the seconds down on 获取校验码 and never stands still.
    const QRect steadyPart(dialog.topLeft(), QSize(dialog.width() * 6 / 10, dialog.height()));
    ASSERT_TRUE(waitForStill(steadyPart));
    typeText(QString::fromStdString(standin::model::Sessions::kDemoSmsCode));
    screenshot(QStringLiteral("invoice-delete.png"), steadyPart);
    const size_t before = invoiceQueries();
    key(QStringLiteral("Return"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service.requestsFor("/invoices/deleteInvoices").empty(); }, testsupport::kPatientMs))
        << "nothing was deleted";
    const auto deletion = service.requestsFor("/invoices/deleteInvoices").front();
    EXPECT_EQ(deletion.text("mobileCode").value_or(""), standin::model::Sessions::kDemoSmsCode);
    const int invId = std::atoi(deletion.text("invIds").value_or("0").c_str());
    ASSERT_GT(invId, 0);
    // "删除完毕!" comes once the page has read its trees and list again; the invoice is gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogWindow(program.process).isEmpty() && invoiceQueries() > before; }, testsupport::kPatientMs))
        << "no message after the deletion";
    EXPECT_TRUE(service.context().model.read([invId](const standin::model::ModelData& data) {
        return data.invoices.find(invId) == nullptr;
    }));
    key(QStringLiteral("Return"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogWindow(program.process).isEmpty(); }, testsupport::kPatientMs));
    EXPECT_TRUE(QFileInfo::exists(ScreenshotFolder() + QStringLiteral("/invoice-delete.png")));
    clickAt(kMainWindowClose.x(), kMainWindowClose.y());
    program.process.waitForFinished(10000);
}

}  // namespace
