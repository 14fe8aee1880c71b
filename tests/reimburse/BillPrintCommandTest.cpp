// 打印 of the bill form view: the bill's rows read afresh for the print choice, then the bill
// table and the ticked rows printed into a PDF file.

#include "ExpenseListFixture.h"
#include "PrintChoiceAnswer.h"

#include "reimburse/CDlgReimbursePrint.h"
#include "shell/CParvaneSysAgentDoc.h"
#include "shell/FakeShellServices.h"
#include "standin/MinimalPdf.h"
#include "support/ClosedPort.h"
#include "support/PdfPrintout.h"
#include "webservice/InvoiceSortRules.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using namespace reimbtest;

namespace {

// Answers the next print choice: the tables as asked, the rows of these numbers ticked.
void ChooseToPrint(bool billTable, bool detailTable, std::vector<int> rows, int* listed)
{
    AnswerPrintChoice(listed, [=](CDlgReimbursePrint& choice) {
        choice.BillTableBox()->setChecked(billTable);
        choice.DetailTableBox()->setChecked(detailTable);
        for (int row : rows) choice.List()->SetCheck(row, true);
        choice.OkButton()->click();
    });
}

class BillPrintCommand : public ExpenseListTest
{
protected:
    void SetUp() override
    {
        ExpenseListTest::SetUp();
        table = std::make_unique<CViewExpenseShowTable>(&document);
        ReimbBillInfo bill = Bill(1);
        table->SetBill(bill, {}, true);
        server.context().files.put("billpdf/7.pdf", standin::MultiPagePdf({"bill table", "detail table"}), false);
        server.setAnswer("/agent/bill/creatpdf",
                         standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{"pdfpath":"billpdf/7.pdf"}})"));
        server.context().files.put("scan/a.jpg", testsupport::DpiPicture(300, 200, Qt::red), true);
        printer.Use(QSize(595, 842), QPageLayout::Portrait);
    }
    void TearDown() override
    {
        table.reset();
        ExpenseListTest::TearDown();
    }

    FakeShellServices services;
    CParvaneSysAgentDoc document{services};
    std::unique_ptr<CViewExpenseShowTable> table;
    QTemporaryDir scratch;
    QString pdf = QDir(scratch.path()).filePath(QStringLiteral("bill.pdf"));
    testsupport::ScopedPdfPrinter printer{pdf};
};

TEST_F(BillPrintCommand, TheBillTableAndTheTickedInvoiceOnTwoPages)
{
    answerReim({Listed(1, 2, 1, {}, 1, "scan/a.jpg", R"(,"collectionType":{"value":1})"),
                Listed(2, 2, 1, {}, 1, "scan/b.jpg", R"(,"collectionType":{"value":1})")});
    int listed = 0;
    ChooseToPrint(true, false, {0}, &listed);
    table->PrintBill();

    EXPECT_EQ(listed, 2);
    ASSERT_EQ(server.requestsFor("/agent/bill/invoice/getReim").size(), 1u);
    EXPECT_EQ(server.requestsFor("/agent/bill/invoice/getReim").front().text("bid"), "7");
    const std::vector<QImage> pages = testsupport::RenderedPages(pdf);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_FALSE(testsupport::InkBox(pages[0]).isEmpty());
    EXPECT_TRUE(testsupport::Near(testsupport::InkBox(pages[1]), QRect(41, 33, 166, 284)));
    std::vector<std::string> downloaded;
    for (const auto& request : server.requestsFor("/download/downloadImg"))
        downloaded.push_back(request.text("fileName").value_or(""));
    // The choice previews the chosen row first; the print fetches the bill's PDF, then the row.
    ASSERT_GE(downloaded.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(downloaded.end() - 2, downloaded.end()),
              (std::vector<std::string>{"billpdf/7.pdf", "scan/a.jpg"}));
    EXPECT_EQ(boxes.count(), 0);
}

// 打印 whose rows cannot be read, the service stopped or refusing: the box names the bill, the
// step and why, and the print stops there: no print choice opens (it would list no row and print
// the bill's tables from nothing read), nothing is printed.
TEST_F(BillPrintCommand, AFailedReadOfTheRowsStopsThePrintAndSaysWhichBillAndWhy)
{
    ReimbBillInfo bill = Bill(1);
    bill.billName = QStringLiteral("2024年3月差旅报销");
    table->SetBill(bill, {}, true);
    const int closedPort = testsupport::FreePortNobodyListensOn();
    ASSERT_GT(closedPort, 0);
    const QByteArray serviceUrl = qgetenv("TALVORIUM_SERVICE_URL");
    const struct {
        const char* what;
        bool stopped;
        QString why;
    } cases[] = {{"stopped", true, QStringLiteral("连接失败:请检查您的网络连接！")},
                 {"refused", false, QStringLiteral("查询失败")}};
    for (const auto& c : cases) {
        if (c.stopped)
            qputenv("TALVORIUM_SERVICE_URL", QStringLiteral("http://127.0.0.1:%1/").arg(closedPort).toUtf8());
        else
            server.setAnswer("/agent/bill/invoice/getReim", standin::ScriptedAnswer::Json(R"({"code":-90003,"msg":"查询失败"})"));
        bool choiceOpened = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto* choice = qobject_cast<CDlgReimbursePrint*>(QApplication::activeModalWidget())) {
                choiceOpened = true;
                choice->reject();
            }
        });
        watch.start(5);
        const int before = boxes.count();
        table->PrintBill();
        watch.stop();
        qputenv("TALVORIUM_SERVICE_URL", serviceUrl);
        EXPECT_FALSE(choiceOpened) << c.what;
        ASSERT_EQ(boxes.count(), before + 1) << c.what;
        EXPECT_EQ(boxes.texts().back(),
                  QStringLiteral("报销单“2024年3月差旅报销”未能打印：打印前未能读取报销单的发票：") + c.why)
            << c.what;
        EXPECT_EQ(boxes.requests().back().flags & platform::MsgIconMask, static_cast<unsigned>(platform::MsgIconError));
        EXPECT_FALSE(QFile::exists(pdf)) << c.what;
        EXPECT_TRUE(server.requestsFor("/agent/bill/creatpdf").empty()) << c.what;
    }
}

// The rows a print reads are ordered by the fee-type rules as they stood when 打印 was pressed:
// a settings set read while the rows are on their way orders the next print, not this one
// (whose worker must not read them).
TEST_F(BillPrintCommand, TheRowsFollowTheFeeTypeRulesOfWhenThePrintStarted)
{
    auto feeTypeTaking20 = [](const char* name) {
        FeeTypeInfo feeType;
        feeType.name = QString::fromUtf8(name);
        feeType.rules = {FeeRuleInfo{QStringLiteral("发票类型"), QStringLiteral("invoiceType"), {QStringLiteral("20")}}};
        return std::vector<FeeTypeInfo>{feeType};
    };
    // Invoice 1 has no fee type of its own: 甲 under the first rules sorts it last, 丙 under
    // the new ones second (丁 < 丙 < 乙 < 甲).
    std::string answer = ReimAnswer({Listed(1, 2, 20), Listed(2), Listed(3)});
    const std::string chosen = R"("costType":"办公费")";
    for (const char* own : {R"("costType":"")", R"("costType":"乙")", R"("costType":"丁")"})
        answer.replace(answer.find(chosen), chosen.size(), own);
    const std::string reim = "/agent/bill/invoice/getReim";
    server.setAnswer(reim, standin::ScriptedAnswer::Json(answer));
    // The first print's rows wait so that the settings change while they are read.
    server.queueAnswer(reim, standin::ScriptedAnswer::Json(answer).after(std::chrono::milliseconds(3000)));
    theConfig.m_vecFeeType = feeTypeTaking20("甲");
    struct SortRulesCleared {
        ~SortRulesCleared() { theInvoiceSortRules.Clear(); }
    } clearedAfterwards;
    theInvoiceSortRules.Clear();
    theInvoiceSortRules.Set(QStringLiteral("costType"), 1);

    QTimer settingsRead;
    QObject::connect(&settingsRead, &QTimer::timeout, [&] {
        if (server.requestsFor(reim).empty()) return;
        settingsRead.stop();
        theConfig.m_vecFeeType = feeTypeTaking20("丙");
    });
    settingsRead.start(5);
    auto listedOrder = [](std::vector<int>* order, int* listed) {
        AnswerPrintChoice(listed, [order](CDlgReimbursePrint& choice) {
            for (const InvoiceInfo& record : choice.Records()) order->push_back(record.invId);
            choice.reject();
        });
    };
    std::vector<int> first, second;
    int listed = 0;
    listedOrder(&first, &listed);
    table->PrintBill();
    EXPECT_FALSE(settingsRead.isActive());
    EXPECT_EQ(first, (std::vector<int>{3, 2, 1}));

    listedOrder(&second, &listed);
    table->PrintBill();
    EXPECT_EQ(second, (std::vector<int>{3, 1, 2}));
}

}  // namespace
