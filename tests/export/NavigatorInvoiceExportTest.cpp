// A navigator's export of one bill with scripted dialog answers against the stand-in: the
// refusal, the end text in the main window's status bar, the bill records taken at the start
// and a cancel.
#include "ScriptedExportQuestions.h"

#include "export/NavigatorInvoiceExport.h"
#include "foundation/CGlobalConfig.h"
#include "platform/SpreadsheetReader.h"
#include "shell/CMainFrame.h"
#include "shell/CParvaneSysAgentDoc.h"
#include "shell/FakeShellServices.h"
#include "shell/PageRegistry.h"
#include "standin/StandinServer.h"
#include "support/ScopedResponders.h"
#include "support/TestEnvironment.h"
#include "uikit/CDlgProgress.h"
#include "uikit/ModalDriver.h"
#include "support/Waits.h"

#include <QFileInfo>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace {

class NavigatorInvoiceExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(server.start(&error)) << error;
        qputenv("TALVORIUM_SERVICE_URL", QByteArray::fromStdString(server.baseUrl()));
        // The Excel worker reads the companies first: a test may hold that answer back.
        server.addHandler("/agent/org/getOrgs", [this](const standin::RecordedRequest&, standin::ServiceContext&) {
            companiesAsked = true;
            for (int waited = 0; holdCompanies && waited < 10000; waited += 5)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return standin::Reply::Coded(R"({"code":0,"msg":"成功","data":[{"orgId":12,"orgName":"B公司"}]})");
        });
        frame = std::make_unique<CMainFrame>(services, std::make_unique<CParvaneSysAgentDoc>(services));
        navigator = new QWidget(frame.get());
        // A window as wide as a desktop's: its status line shows an end text and its path whole.
        frame->resize(1600, 900);
        frame->show();
        QCoreApplication::processEvents();
        exporter = std::make_unique<NavigatorInvoiceExport>(ExportSource::EmployeeNavigator, navigator, frame->document());
        auto scripted = std::make_unique<ScriptedExportQuestions>();
        questions = scripted.get();
        questions->save = ScriptedExportQuestions::Save(ExportSaveAnswer::Excel, path(), ExportSaveAnswer::PdfUnset,
                                                        ScriptedExportQuestions::Template("20"));
        exporter->SetQuestions(std::move(scripted));
        bills = {Bill(8, "差旅一月"), Bill(9, "办公用品")};
    }
    void TearDown() override
    {
        holdCompanies = false;
        exporter.reset();
        frame.reset();
        qunsetenv("TALVORIUM_SERVICE_URL");
    }

    static ReimbBillInfo Bill(int bid, const char* name)
    {
        ReimbBillInfo bill;
        bill.bid = bid;
        bill.orgId = 12;
        bill.billName = QString::fromUtf8(name);
        return bill;
    }
    static std::vector<InvoiceInfo> Invoices(int count)
    {
        std::vector<InvoiceInfo> invoices(static_cast<size_t>(count));
        for (InvoiceInfo& invoice : invoices)
            invoice.invoiceTypeCode = invoicekind::kRailwayTicket;
        return invoices;
    }
    QString path() const { return testsupport::FreshFolder(QStringLiteral("navigator-export")) + QStringLiteral("/bill"); }
    QStringList firstColumn() const
    {
        platform::SpreadsheetReader reader;
        QStringList texts;
        if (reader.load(questions->save->strPathName + QStringLiteral(".xlsx")))
            for (int row = 1; row <= reader.sheet().lastRow(); ++row)
                texts << reader.sheet().cell(row, 0).text;
        return texts;
    }

    standin::StandinServer server;
    testsupport::ScopedNetworkState network{true};
    testsupport::ScopedMessageResponder boxes;
    testsupport::ScopedFileOpener opener;
    FakeShellServices services;
    std::unique_ptr<CMainFrame> frame;
    QWidget* navigator = nullptr;
    std::unique_ptr<NavigatorInvoiceExport> exporter;
    ScriptedExportQuestions* questions = nullptr;
    std::vector<ReimbBillInfo> bills;
    ScopedExportColumn column{"billName", "报销单名称"};
    std::atomic<bool> holdCompanies{false};
    std::atomic<bool> companiesAsked{false};
};

TEST_F(NavigatorInvoiceExportTest, ABillWithoutInvoicesIsRefused)
{
    frame->SetStatusText(QStringLiteral("就绪"));
    EXPECT_FALSE(exporter->Export({}, bills, 9));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请选择导出数据!")});
    EXPECT_EQ(questions->saveAsked, 0);
    EXPECT_EQ(frame->statusText(), QStringLiteral("就绪"));
}

TEST_F(NavigatorInvoiceExportTest, TheExportKeepsTheBillAsItWasAtTheStart)
{
    holdCompanies = true;
    // The navigator reloads while the worker waits for the companies.
    modaldriver::WhenShown<CDlgProgress>([this](CDlgProgress*) {
        ASSERT_TRUE(testsupport::WaitUntil([this] { return companiesAsked.load(); }));
        bills.clear();
        bills.push_back(Bill(9, "改名后"));
        holdCompanies = false;
    });
    const QString endText = QStringLiteral("共导出 2 条数据！ 保存位置：") +
                            QFileInfo(questions->save->strPathName + QStringLiteral(".xlsx")).absoluteFilePath();
    EXPECT_EQ(exporter->Export(Invoices(2), bills, 9), endText);
    EXPECT_EQ(frame->statusText(), endText);
    EXPECT_EQ(firstColumn(), (QStringList{QStringLiteral("办公用品"), QStringLiteral("办公用品")}));

    // The end text belongs to the page it was shown on: it stays while that page is asked for
    // again and goes with the next page, while a text of the whole program outlives a switch.
    frame->SwitchPage(PageMyReimburse, PageMyReimburse);
    EXPECT_EQ(frame->statusText(), endText);
    frame->SwitchPage(PageInvoiceManage, PageMyReimburse);
    EXPECT_EQ(frame->statusText(), QString());
    frame->SetStatusText(QStringLiteral("【发票管理】 重审中···"));
    frame->SwitchPage(PageMyReimburse, PageInvoiceManage);
    EXPECT_EQ(frame->statusText(), QStringLiteral("【发票管理】 重审中···"));
}

TEST_F(NavigatorInvoiceExportTest, AStoppedExcelExportSaysSoAndKeepsItsWorkbook)
{
    holdCompanies = true;
    modaldriver::WhenShown<CDlgProgress>([this](CDlgProgress* dialog) {
        ASSERT_TRUE(testsupport::WaitUntil([this] { return companiesAsked.load(); }));
        QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
    });
    // The line says where the workbook kept what was written.
    const QString workbook = QFileInfo(questions->save->strPathName + QStringLiteral(".xlsx")).absoluteFilePath();
    EXPECT_EQ(exporter->Export(Invoices(3), bills, 9), QStringLiteral("已终止导出 保存位置：") + workbook);
    EXPECT_EQ(frame->statusText(), QStringLiteral("已终止导出 保存位置：") + workbook);
    EXPECT_TRUE(QFile::exists(workbook));
}

}  // namespace
