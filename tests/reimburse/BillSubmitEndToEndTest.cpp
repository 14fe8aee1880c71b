// The real program under Xvfb against the demo stand-in: the cashier creates a general bill
// through 新建, then submits his draft, whose form carries his own bank data without a cell
// touched, and takes it back with 编辑; and into a new bill of 武汉楚天建材有限公司 he captures a
// picture and types an invoice by hand, submits it and prints it into a PDF file
// (TALVORIUM_PRINT_TO_PDF). Screenshots "my-reimburse-submit-*.png" and "print-new-bill.png".

#include "CashierEndToEnd.h"

#include "standin/model/BillFigures.h"
#include "support/FileBytes.h"
#include "support/PdfPrintout.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"

#include <QPainter>

namespace {

using namespace e2etest;

// The middle of 新建 beside the month's list, the navigator standing where a bill leaves it.
const QPoint kNewBillButton(230, 150);
// Places in the bill base-information dialog, from its corner.
const QPoint kCompanyBox(295, 194);
const QPoint kReimburserArrow(295, 262);
const QPoint kBillNameBox(200, 432);
const QPoint kProjectBox(200, 469);
const QPoint kBusinessBox(200, 500);
const QPoint kConfirmButton(107, 557);
// Places in the manual entry dialog of a 增值税专用发票, from its corner: 发票代码, 发票号码,
// 合计金额, 确定 and 退出.
const QPoint kManualCodeBox(259, 68);
const QPoint kManualNumberBox(259, 92);
const QPoint kManualAmountBox(259, 380);
const QPoint kManualConfirm(230, 602);
const QPoint kManualQuit(343, 602);

class BillSubmitEndToEndTest : public CashierEndToEndTest
{
protected:
    size_t userReads() const { return count("/agent/users/getDepartAndUsers"); }

    // 新建 for the company one step up or down (companyKey) from the second company, with its
    // first reimburser (the demo agency's 周敏 above, 武汉楚天's 高鹏 below): the new bill of this
    // month is created and loaded; its id goes to *bid. Blanks in the name are dropped.
    void createBill(const ChildProcess& program, const QString& companyKey, const QString& name, int* bid)
    {
        clickAt(kNewBillButton.x(), kNewBillButton.y());
        const QRect dialog = waitForDialog(program, "the bill dialog");
        ASSERT_FALSE(dialog.isEmpty());
        ASSERT_TRUE(waitForKeyboardOn(dialog)) << "the bill dialog did not take the keyboard";
        ASSERT_TRUE(waitForStill(dialog));
        const size_t usersRead = userReads();
        clickIn(dialog, kCompanyBox.x(), kCompanyBox.y());
        ASSERT_TRUE(waitForDialogCount(program, 2)) << "the company list did not drop down";
        key(companyKey);  // the agency stands above the second company, 武汉楚天 below it
        key(QStringLiteral("Return"));
        ASSERT_TRUE(waitForDialogCount(program, 1)) << "the company list stayed";
        ASSERT_TRUE(testsupport::WaitUntil([&] { return userReads() > usersRead; })) << "the company's users were not read";
        ASSERT_TRUE(waitForStill(dialog));
        clickIn(dialog, kReimburserArrow.x(), kReimburserArrow.y());
        ASSERT_TRUE(waitForDialogCount(program, 2)) << "the reimbursers did not drop down";
        key(QStringLiteral("Return"));
        ASSERT_TRUE(waitForDialogCount(program, 1)) << "the reimbursers stayed";
        for (const auto& [place, text] : {std::pair{kBillNameBox, name}, std::pair{kProjectBox, QStringLiteral("demo")},
                                          std::pair{kBusinessBox, QStringLiteral("demo")}}) {
            clickIn(dialog, place.x(), place.y());
            typeText(text);
        }
        screenshot(QStringLiteral("my-reimburse-submit-new-bill.png"));
        const size_t created = count("/agent/bill/createdBill");
        clickIn(dialog, kConfirmButton.x(), kConfirmButton.y());
        ASSERT_TRUE(testsupport::WaitUntil([&] { return count("/agent/bill/createdBill") > created; })) << "no bill was created";
        ASSERT_TRUE(waitUntilClosed(program));
        const std::string storedName = QString(name).remove(QLatin1Char(' ')).toStdString();
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            *bid = std::atoi(lastSent("/agent/bill/invoice/getReim", "bid").c_str());
            return bill(*bid).billName == storedName;
        }))
            << "the new bill was not loaded";
    }
};

TEST_F(BillSubmitEndToEndTest, TheCashierCreatesABillThenSubmitsAndWithdrawsHisDraft)
{
    ChildProcess program;
    ASSERT_TRUE(openCashiersMonth(program)) << "the cashier's month did not open";

    int created = 0;
    createBill(program, QStringLiteral("Up"), QStringLiteral("E2E bill"), &created);
    if (HasFatalFailure()) return;
    EXPECT_EQ(lastSent("/agent/bill/createdBill", "billName"), "E2Ebill");
    EXPECT_EQ(lastSent("/agent/bill/createdBill", "uid"), "1001");  // 周敏
    EXPECT_EQ(lastSent("/agent/bill/createdBill", "reimbursementType"), "2");
    EXPECT_EQ(lastSent("/agent/bill/createdBill", "year"), std::to_string(QDate::currentDate().year()));
    EXPECT_EQ(lastSent("/agent/bill/createdBill", "month"), std::to_string(QDate::currentDate().month()));
    screenshot(QStringLiteral("my-reimburse-submit-created.png"));

    // The draft of the second company: 提交 with the payee it names, no cell touched.
    clickAt(kSecondCompany.x(), kSecondCompany.y());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return lastSent("/agent/bill/getBill", "orgId") == std::to_string(kSecondCompanyId); }));
    ASSERT_TRUE(openFirstMonth()) << "the month did not open";
    const int bid = openBill(0);
    ASSERT_NE(bid, 0);
    ASSERT_EQ(bill(bid).state, standin::model::kNotSubmitted);
    const std::string payee = bill(bid).payee;
    ASSERT_FALSE(payee.empty());
    const size_t monthReads = count("/agent/bill/getBill");
    clickAt(kSubmitButton.x(), kSubmitButton.y());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return bill(bid).state == standin::model::kWaiting; }))
        << "the draft was not submitted";
    // The navigator reads the month again and shows the submitted bill.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return count("/agent/bill/getBill") > monthReads; }));
    EXPECT_EQ(lastSent("/agent/bill/submitBill", "bid"), std::to_string(bid));
    EXPECT_EQ(lastSent("/agent/bill/submitBill", "payee"), payee);
    EXPECT_FALSE(lastSent("/agent/bill/submitBill", "accountNo").empty());
    screenshot(QStringLiteral("my-reimburse-submit-submitted.png"));

    // 编辑 takes it back.
    const size_t submittedReads = count("/agent/bill/getBill");
    // The pointer leaves the button first: xdotool's synchronous move to where the pointer already
    // rests waits for a motion that never comes, and the click would be lost.
    x11(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("1700"), QStringLiteral("300")});
    clickAt(kSubmitButton.x(), kSubmitButton.y());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return bill(bid).state == standin::model::kNotSubmitted; }))
        << "the bill was not taken back";
    EXPECT_EQ(lastSent("/agent/bill/rollbackReimb", "bid"), std::to_string(bid));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return count("/agent/bill/getBill") > submittedReads; }));
    screenshot(QStringLiteral("my-reimburse-submit-withdrawn.png"));
    closeProgram(program);
}

// A new bill of a picture and an invoice typed by hand: both come back checked with their amounts,
// so 提交 sends their sum; 打印 prints the service's 报销单表 and 报销明细表, whose text is Chinese.
TEST_F(BillSubmitEndToEndTest, TheCashierCapturesAPictureAndTypesAnInvoiceIntoANewBillThenSubmitsAndPrintsIt)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("e2e-new-bill"));
    const QString picture = folder + QStringLiteral("/invoice.jpg");
    QImage face(900, 560, QImage::Format_RGB32);
    face.fill(Qt::white);
    QPainter(&face).drawText(40, 60, QStringLiteral("Invoice 04400123 No 12345678"));
    ASSERT_TRUE(face.save(picture));
    const QString pdf = folder + QStringLiteral("/printed.pdf");
    environment.insert(QStringLiteral("TALVORIUM_PRINT_TO_PDF"), pdf);

    ChildProcess program;
    ASSERT_TRUE(openCashiersMonth(program)) << "the cashier's month did not open";
    int bid = 0;
    createBill(program, QStringLiteral("Down"), QStringLiteral("Trial bill"), &bid);
    EXPECT_EQ(bill(bid).orgId, 105);  // 武汉楚天建材有限公司
    if (HasFatalFailure()) return;
    // The company offers its own people, not the agency's staff who work on it.
    EXPECT_EQ(lastSent("/agent/bill/createdBill", "userName"), "高鹏");

    // 图片: the picture file.
    ASSERT_NO_FATAL_FAILURE(pickForCapture(program, picture));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return invoicesOf(bid).size() == 1; })) << "the picture was not uploaded";
    ASSERT_TRUE(waitUntilClosed(program));

    // 手动: a 增值税专用发票 of today by its key fields; the dialog stays for the next one until 退出.
    ASSERT_NO_FATAL_FAILURE(clickCaptureButton(kManualFace, "手动"));
    const QRect manual = waitForDialog(program, "the manual entry dialog");
    ASSERT_FALSE(manual.isEmpty());
    ASSERT_TRUE(waitForStill(manual));
    for (const auto& [place, text] : {std::pair{kManualCodeBox, QStringLiteral("3300201130")},
                                      std::pair{kManualNumberBox, QStringLiteral("07654321")},
                                      std::pair{kManualAmountBox, QStringLiteral("500.00")}}) {
        clickIn(manual, place.x(), place.y());
        typeText(text);
    }
    screenshot(QStringLiteral("my-reimburse-submit-manual.png"));
    clickIn(manual, kManualConfirm.x(), kManualConfirm.y());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return invoicesOf(bid).size() == 2; })) << "the typed invoice was not stored";
    EXPECT_EQ(lastSent("/agent/bill/invoice/verInvoiceReimb", "invoiceNumber"), "07654321");
    clickIn(manual, kManualQuit.x(), kManualQuit.y());
    ASSERT_TRUE(waitUntilClosed(program));

    // Both leave their check; the list reads them once more.
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        const auto invoices = invoicesOf(bid);
        return std::none_of(invoices.begin(), invoices.end(),
                            [](const standin::model::Invoice& i) { return i.examineState == standin::model::kChecking; });
    }))
        << "an invoice stayed in check";
    const size_t afterCheck = count("/agent/bill/invoice/getReim");
    ASSERT_TRUE(testsupport::WaitUntil([&] { return count("/agent/bill/invoice/getReim") > afterCheck; }));
    // The check filled in the 价税合计 left empty: the program says so, and the cashier takes note.
    const QRect told = waitForDialog(program, "the word on what the check filled in");
    ASSERT_FALSE(told.isEmpty());
    screenshot(QStringLiteral("my-reimburse-submit-check-word.png"));
    key(QStringLiteral("Return"));
    ASSERT_TRUE(waitUntilClosed(program));
    ASSERT_TRUE(waitForStill());
    for (const standin::model::Invoice& invoice : invoicesOf(bid))
        EXPECT_EQ(invoice.examineState, standin::model::kCheckPassed) << "invoice " << invoice.invId;

    // 提交 without a payee cell touched: the bill pays 高鹏, with his own bank data, not the cashier.
    clickAt(kSubmitButton.x(), kSubmitButton.y());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return bill(bid).state == standin::model::kWaiting; }))
        << "the new bill was not submitted";
    const standin::model::User reimburser = service.context().model.read([&](const standin::model::ModelData& data) {
        const standin::model::User* user = data.users.find(bill(bid).uid);
        return user ? *user : standin::model::User();
    });
    EXPECT_EQ(lastSent("/agent/bill/submitBill", "payee"), "高鹏");
    EXPECT_EQ(lastSent("/agent/bill/submitBill", "accountNo"), reimburser.accountNo);
    const std::string total = service.context().model.read(
        [&](const standin::model::ModelData& data) { return standin::model::FiguresOfBill(data.invoices, bid).total; });
    EXPECT_NE(total, "0.00");
    EXPECT_EQ(lastSent("/agent/bill/submitBill", "invSum"), "2");
    EXPECT_EQ(lastSent("/agent/bill/submitBill", "totalAcount"), total) << "the form's sum is not that of the invoices";
    ASSERT_TRUE(waitForStill());
    screenshot(QStringLiteral("my-reimburse-submit-new-bill-submitted.png"));

    // 打印 with the choice's defaults, 报销单表 and 报销明细表.
    clickAt(kPrintButton.x(), kPrintButton.y());
    const QRect choice = waitForDialog(program, "the print choice");
    ASSERT_FALSE(choice.isEmpty());
    ASSERT_TRUE(waitForStill(choice));
    clickIn(choice, kPrintChoiceConfirm.x(), kPrintChoiceConfirm.y());
    EXPECT_EQ(printedPages(program, pdf, QStringLiteral("print-new-bill.png")), 2);
    ASSERT_EQ(lastSent("/agent/bill/creatpdf", "bid"), std::to_string(bid));

    // The pages printed are those of the bill PDF the service made.
    const auto served = service.context().files.find("billpdf/" + std::to_string(bid) + ".pdf");
    ASSERT_TRUE(served.has_value());
    const QString servedPdf = folder + QStringLiteral("/served.pdf");
    QFile out(servedPdf);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(served->bytes.data(), qint64(served->bytes.size()));
    out.close();
    const QStringList pages = testsupport::PdfPagesText(servedPdf);
    ASSERT_EQ(pages.size(), 2);
    for (const QString& text : {QStringLiteral("费用报销单"), QStringLiteral("报销金额"), QString::fromStdString(total), QStringLiteral("高鹏"),
                                QString::fromStdString(reimburser.accountNo)})
        EXPECT_TRUE(pages[0].contains(text)) << text.toStdString() << " missing in:\n" << pages[0].toStdString();
    for (const QString& text : {QStringLiteral("报销明细表"), QStringLiteral("增值税普通发票"), QStringLiteral("增值税专用发票"), QStringLiteral("07654321")})
        EXPECT_TRUE(pages[1].contains(text)) << text.toStdString() << " missing in:\n" << pages[1].toStdString();
    closeProgram(program);
}

}  // namespace
