// The upload worker and the Excel road against the demo stand-in: what each batch sends, what
// becomes of its files, how the running count and the polling timer follow the workers.

#include "CaptureFixture.h"
#include "foundation/WorkerFailure.h"
#include "invoicecapture/CDlgBillInput_ExcelInput.h"
#include "invoicecapture/ExportFailedRows.h"
#include "platform/Clock.h"
#include "platform/SpreadsheetReader.h"
#include "platform/SpreadsheetWriter.h"
#include "uikit/CDlgProgress.h"
#include "support/ForeignWorkbooks.h"
#include "support/JpegBytes.h"
#include "support/LibreOfficeShown.h"
#include "support/LibreOfficeConvert.h"
#include "support/OpenpyxlCells.h"
#include "support/ServiceOutage.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QPushButton>
#include <QFile>
#include <chrono>
#include <optional>

using capturetest::CaptureFixture;
using standin::ScriptedAnswer;
using namespace std::chrono_literals;

namespace {

constexpr const char* kBillRows = "/agent/bill/invoice/verInvoiceReimb";
constexpr const char* kPurchaseRows = "/invoicepur/verInvoicePur";

InvoiceRowInfo Row(const char* code, const char* date = "2024-03-15")
{
    InvoiceRowInfo row;
    row.invoiceCode = QString::fromUtf8(code);
    row.invoiceNumber = QStringLiteral("12345678");
    row.billingDate = QString::fromUtf8(date);
    row.totalAmount = QStringLiteral("88.00");
    row.checkCode = QStringLiteral("123456");
    return row;
}

ThreadData Rows(int collectionType, std::vector<InvoiceRowInfo> rows, int invoiceType = 10)
{
    ThreadData data;
    data.nCollectionType = collectionType;
    data.nId = invoiceType;
    data.vecBillBase = std::move(rows);
    return data;
}

class UploadWorker : public CaptureFixture {
protected:
    QString writeFile(const QString& folder, const QString& name)
    {
        const QString path = folder + u'/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(testsupport::JpegBytes(40 + name.size(), 30)));
        return path;
    }
};

TEST_F(UploadWorker, DeletesUploadedFilesAndKeepsAndNamesTheOneThatFailed)
{
    useHost(CaptureFamily::BillInvoiceList);
    const QString folder = testsupport::FreshFolder(QStringLiteral("uploads"));
    ThreadData data;
    data.nCollectionType = CaptureController::ImageFiles;
    for (const QString& name : {QStringLiteral("一.jpg"), QStringLiteral("二.jpg"), QStringLiteral("三.jpg")}) {
        data.vecPaths.push_back(writeFile(folder, QStringLiteral("tmp-") + QString::number(data.vecPaths.size()) + ".jpg"));
        data.vecFileName.push_back(name);
    }
    const std::vector<QString> paths = data.vecPaths;
    const std::string path = "/agent/bill/invoice/inputInvoiceReimb";
    server.queueAnswer(path, ScriptedAnswer::PassThrough());
    server.queueAnswer(path, ScriptedAnswer::Json(R"({"code":-1,"msg":"识别失败"})"));

    controller->StartUploadWorker(std::move(data));
    EXPECT_EQ(controller->m_nRunningWorkers, 1);
    ASSERT_TRUE(waitForWorkers());

    EXPECT_FALSE(QFile::exists(paths[0]));
    EXPECT_TRUE(QFile::exists(paths[1]));
    EXPECT_FALSE(QFile::exists(paths[2]));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("二.jpg,发票上传失败！")});
    ASSERT_EQ(messages.requests().size(), 1u);
    EXPECT_EQ(messages.requests().front().flags & platform::MsgIconMask, unsigned(platform::MsgIconError));

    ASSERT_EQ(server.requestsFor(path).size(), 3u);
    for (const auto& request : server.requestsFor(path)) {
        EXPECT_EQ(request.text("collectionType").value_or(""), "5");
        EXPECT_EQ(request.text("bid").value_or(""), std::to_string(*host->bill));
        EXPECT_EQ(request.text("inputTime").value_or("<none>"), "");
    }
    const auto invoices = added();
    ASSERT_EQ(invoices.size(), 2u);
    EXPECT_EQ(invoices[0].origFileName, "一.jpg");
    EXPECT_EQ(invoices[1].origFileName, "三.jpg");
    for (const auto& invoice : invoices) {
        EXPECT_EQ(invoice.bid, *host->bill);
        EXPECT_EQ(invoice.collectionType, 5);
    }
    EXPECT_EQ(host->timers, (std::vector<std::pair<int, int>>{{CaptureHost::kPollTimer, 2000}}));
}

// A batch whose work throws (memory run out) is a failed upload of each of its files, named and
// kept; the controller counts the worker off, and the next batch is sent.
TEST_F(UploadWorker, ABatchWhoseWorkThrowsNamesEachFileAsNotUploadedAndTheNextIsSent)
{
    useHost(CaptureFamily::BillInvoiceList);
    const QString folder = testsupport::FreshFolder(QStringLiteral("throwing-upload"));
    const std::string path = "/agent/bill/invoice/inputInvoiceReimb";
    auto batch = [&](std::initializer_list<QString> names) {
        ThreadData data;
        data.nCollectionType = CaptureController::ImageFiles;
        for (const QString& name : names) {
            data.vecPaths.push_back(writeFile(folder, name));
            data.vecFileName.push_back(name);
        }
        return data;
    };
    ThreadData failing = batch({QStringLiteral("一.jpg"), QStringLiteral("二.jpg")});
    const std::vector<QString> kept = failing.vecPaths;
    ThrowInNextWorkOf(QStringLiteral("invoice upload"));
    controller->StartUploadWorker(std::move(failing));
    ASSERT_TRUE(waitForWorkers());
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("一.jpg,二.jpg,发票上传失败！")});
    EXPECT_EQ(controller->m_nRunningWorkers, 0);
    EXPECT_TRUE(server.requestsFor(path).empty());
    for (const QString& file : kept)
        EXPECT_TRUE(QFile::exists(file));

    controller->StartUploadWorker(batch({QStringLiteral("三.jpg")}));
    ASSERT_TRUE(waitForWorkers());
    EXPECT_EQ(server.requestsFor(path).size(), 1u);
    EXPECT_EQ(added().size(), 1u);
    EXPECT_EQ(messages.count(), 1);
}

TEST_F(UploadWorker, ThePurchasePageUploadsWithoutABill)
{
    useHost(CaptureFamily::PurchasePage);
    const QString file = writeFile(testsupport::FreshFolder(QStringLiteral("purchase")), QStringLiteral("scan.jpg"));
    ThreadData data;
    data.nCollectionType = CaptureController::Scanner;
    data.vecPaths = {file};
    data.vecFileName = {QStringLiteral("发票.jpg")};
    controller->StartUploadWorker(std::move(data));
    ASSERT_TRUE(waitForWorkers());

    EXPECT_FALSE(QFile::exists(file));
    const auto request = server.requestsFor("/invoicepur/inputInvoicePur");
    ASSERT_EQ(request.size(), 1u);
    EXPECT_FALSE(request.front().text("bid").has_value());
    EXPECT_EQ(request.front().text("collectionType").value_or(""), "1");
    const auto invoices = added();
    ASSERT_EQ(invoices.size(), 1u);
    EXPECT_TRUE(invoices.front().purchase);
    EXPECT_EQ(invoices.front().origFileName, "发票.jpg");
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(UploadWorker, BatchesWithNothingToSendStillCountDownAndStartThePolling)
{
    struct Case {
        const char* what;
        ThreadData data;
    };
    const Case cases[] = {
        {"empty file batch", Rows(CaptureController::ImageFiles, {})},
        {"empty row batch", Rows(CaptureController::BarCodeGun, {})},
        {"Excel rows on a bill", Rows(CaptureController::ExcelImport, {Row("044001900111")}, 1)},
        {"unknown collection type", Rows(9, {Row("044001900111")})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        useHost(CaptureFamily::BillInvoiceList);
        controller->StartUploadWorker(c.data);
        ASSERT_TRUE(waitForWorkers());
        EXPECT_EQ(host->timers, (std::vector<std::pair<int, int>>{{CaptureHost::kPollTimer, 2000}}));
        EXPECT_EQ(controller->m_nExcelBatches, 0);
    }
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(UploadWorker, TwoBatchesTogetherArmThePollingOnceByTheLastToEnd)
{
    useHost(CaptureFamily::BillInvoiceList);
    server.queueAnswer(kBillRows, ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})").after(300ms));
    std::vector<std::pair<int, size_t>> ends;  // running count and timer settings at each end
    QObject::connect(controller.get(), &CaptureController::workerEnded,
                     [&] { ends.emplace_back(controller->m_nRunningWorkers, host->timers.size()); });

    controller->StartUploadWorker(Rows(CaptureController::ManualEntry, {Row("044001900111")}, 4));
    controller->StartUploadWorker(Rows(CaptureController::ManualEntry, {Row("044001900222")}, 4));
    EXPECT_EQ(controller->m_nRunningWorkers, 2);
    ASSERT_TRUE(waitForWorkers());

    EXPECT_EQ(ends, (std::vector<std::pair<int, size_t>>{{1, 0}, {0, 1}}));
    EXPECT_EQ(host->timers, (std::vector<std::pair<int, int>>{{CaptureHost::kPollTimer, 2000}}));
    EXPECT_EQ(sent(kBillRows, "collectionType"), (std::vector<std::string>{"4", "4"}));
    EXPECT_EQ(sent(kBillRows, "invoiceType"), (std::vector<std::string>{"4", "4"}));
}

TEST_F(UploadWorker, AHostClosingWhileWorkersRunStopsThemAtOnce)
{
    useHost(CaptureFamily::BillInvoiceList);
    server.setAnswer(kBillRows, ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})").after(10min));
    controller->StartUploadWorker(Rows(CaptureController::BarCodeGun, {Row("044001900111"), Row("044001900222")}));
    controller->StartUploadWorker(Rows(CaptureController::ManualEntry, {Row("044001900333")}, 4));
    ASSERT_TRUE(server.waitForRequests(2, 10s));

    const auto start = std::chrono::steady_clock::now();
    controller.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 60s);  // not the minutes the answers would take
    QCoreApplication::processEvents();  // what the stopped workers posted before they ended comes now
    EXPECT_TRUE(host->timers.empty());
    EXPECT_EQ(server.requestsFor(kBillRows).size(), 2u);  // the second row of the first batch never went
    EXPECT_TRUE(messages.texts().isEmpty());
}

class ExcelRoad : public UploadWorker {
protected:
    // Imports the invoice list another program wrote in one format, and checks what is sent,
    // what is refused and why, and the failed-rows workbook; the list of that name ("invoices" or
    // "invoices-1904").
    void importForeignWorkbook(const QString& extension, const QString& name = QStringLiteral("invoices"));
    // Imports the invoices make-refused-formulas.py made with one writer, then the failed-rows
    // workbook unchanged, and as LibreOffice saved it.
    void importRefusedCells(const char* file);

    const platform::TestClock clock{QDateTime(QDate(2026, 12, 12), QTime(8, 5, 9))};
    testsupport::ScopedFilePicker picker;
};

void ExcelRoad::importForeignWorkbook(const QString& extension, const QString& name)
{
    useHost(CaptureFamily::PurchasePage);
    CDlgBillInput_ExcelInput dialog;
    ASSERT_EQ(dialog.ReadExcelFile(foreignworkbooks::Path(name, extension)), 0);
    controller->StartExcelImport(dialog.acceptedRows(), dialog.failedRows());
    messages.queueAnswer(platform::AnswerYes);
    const QString target =
        testsupport::FreshFolder(QStringLiteral("foreign-failed-") + name + extension) + QStringLiteral("/failed.xls");
    picker.queueSave(target);
    ASSERT_TRUE(waitForWorkers());

    // The amount by its formula's value, the code's blank gone, the date typed as a date (a date
    // and time as its day), the leading zeros its format shows, the number built by a formula;
    // the blank row passed over.
    EXPECT_EQ(sent(kPurchaseRows, "invoiceCode"),
              (std::vector<std::string>{"3100191130", "011001900111", "3100191130", "3100191130"}));
    EXPECT_EQ(sent(kPurchaseRows, "invoiceNumber"), (std::vector<std::string>{"12345678", "00123456", "87654321", "22222222"}));
    EXPECT_EQ(sent(kPurchaseRows, "billingDate"),
              (std::vector<std::string>{"2024-03-15", "2024-03-16", "2024-03-15", "2024-03-19"}));
    EXPECT_EQ(sent(kPurchaseRows, "totalAmount"), (std::vector<std::string>{"110", "58.3", "1234.5", "0.3"}));
    EXPECT_EQ(sent(kPurchaseRows, "checkCode"), (std::vector<std::string>{"", "012345", "", "末行"}));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("excel发票导入:成功4,失败2条,失败数据是否导出Excel?")});

    // A code too long for a number says how to mend it, and comes back as the number it was, so
    // that imported again unchanged it is refused again; a long number comes back whole; a
    // Boolean is no check code, and comes back as a Boolean (xlrd reads it as 1).
    // Read by another BIFF reader (xlrd): the page's own reader has its own tests.
    QProcess xlrd;
    xlrd.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"), QStringLiteral("import json,sys,xlrd\n"
                                                     "s=xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                                                     "print(json.dumps([s.row_values(r) for r in range(2,s.nrows)]))"),
                target});
    ASSERT_TRUE(xlrd.waitForFinished(testsupport::kPatientMs));
    std::vector<QStringList> failed;
    std::vector<QJsonValue> firstCells;
    for (const QJsonValue& row : QJsonDocument::fromJson(xlrd.readAllStandardOutput()).array()) {
        failed.push_back(QVariant(row.toArray().toVariantList()).toStringList());
        firstCells.push_back(row.toArray().first());
    }
    ASSERT_EQ(firstCells.size(), 2u) << xlrd.readAllStandardError().toStdString();
    EXPECT_EQ(firstCells.front().toDouble(), 31001911301234570.0);
    failed.front().front().clear();
    EXPECT_EQ(failed, (std::vector<QStringList>{
                          {"", "11111111", "2024-03-17", "10", "",
                           "[发票代码]数字过长，无法准确读取，请将单元格设为文本格式后重新填写"},
                          {"3100191130", foreignworkbooks::LongLatinText(), "2024-03-18", "20", "1",
                           // named where the row now stands
                           "[校验码后六位]（单元格E4）是逻辑值TRUE，请填写文字、数字或日期"}}));
}

TEST_F(ExcelRoad, AnotherProgramsInvoiceListImportsAsItsCellsShowFromXlsx)
{
    importForeignWorkbook(QStringLiteral("xlsx"));
}

TEST_F(ExcelRoad, AnotherProgramsInvoiceListImportsAsItsCellsShowFromXls)
{
    importForeignWorkbook(QStringLiteral("xls"));
}

// A list in the 1904 date system (Excel for Mac's option) gives the dates its cells show.
TEST_F(ExcelRoad, AnotherProgramsInvoiceListIn1904DatesImportsAsItsCellsShowFromXlsx)
{
    importForeignWorkbook(QStringLiteral("xlsx"), QStringLiteral("invoices-1904"));
}

TEST_F(ExcelRoad, AnotherProgramsInvoiceListIn1904DatesImportsAsItsCellsShowFromXls)
{
    importForeignWorkbook(QStringLiteral("xls"), QStringLiteral("invoices-1904"));
}

// The invoices make-format-cases.py made with each writer: an amount is sent as the number its
// cell holds in cents, as LibreOffice shows it at two decimals (the .csv it saved of each), a
// formula's result rounded so (=1395.06/1.13 as 1234.57), whatever the format shows (12345678 in
// 0.00,,"万元"); a number typed with more than two decimals is refused naming the cell, with what
// was typed; formulas whose result the workbook does not hold are refused.
TEST_F(ExcelRoad, AmountsAreSentInCentsAndFractionsOfACentTypedAreRefused)
{
    const QString uncomputed = QStringLiteral("是没有计算结果的公式：工作簿未保存公式的值，请用Excel、WPS等表格程序打开并保存后重新导入");
    const QString typed = QStringLiteral("[金额]（单元格D5）填写的是1234.567，金额只能精确到分（两位小数），请改为两位小数后重新导入");
    for (const char* file : {"xlwt-formats-invoices.xls", "xlsxwriter-formats-invoices.xlsx", "libreoffice-formats-invoices.xls",
                             "libreoffice-formats-invoices.xlsx", "gnumeric-formats-invoices.xls"}) {
        SCOPED_TRACE(file);
        const bool computed = !QByteArray(file).startsWith("xl");
        const QList<QStringList> shown = testsupport::LibreOfficeShown(QLatin1String(file));
        ASSERT_EQ(shown.size(), 8);
        useHost(CaptureFamily::PurchasePage);
        server.clearRequests();
        CDlgBillInput_ExcelInput dialog;
        ASSERT_EQ(dialog.ReadExcelFile(testpaths::SourceDir() + QStringLiteral("/tests/data/workbooks/") + QLatin1String(file)), 0);
        controller->StartExcelImport(dialog.acceptedRows(), dialog.failedRows());
        messages.queueAnswer(platform::AnswerYes);
        const QString target = testsupport::FreshFolder(QStringLiteral("cents-") + QLatin1String(file)) + QStringLiteral("/failed.")
                               + QFileInfo(QLatin1String(file)).suffix();
        picker.queueSave(target);
        ASSERT_TRUE(waitForWorkers());

        // At two decimals LibreOffice shows the cents sent, but for the amount it shows in 万元.
        const auto cents = [&shown](int row) {
            QString text = shown[row][3];
            text.remove(QLatin1Char(','));
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
            return text.toStdString();
        };
        EXPECT_EQ(shown[5][3], QStringLiteral("12.35万元"));
        const std::vector<std::string> sentAmounts =
            computed ? std::vector<std::string>{cents(3), "12345678", cents(6), cents(7)} : std::vector<std::string>{"12345678", cents(7)};
        EXPECT_EQ(sent(kPurchaseRows, "totalAmount"), sentAmounts);
        const std::vector<std::string> sentNumbers = computed ? std::vector<std::string>{"10000001", "10000003", "10000004", "10000005"}
                                                              : std::vector<std::string>{"10000003", "10000005"};
        EXPECT_EQ(sent(kPurchaseRows, "invoiceNumber"), sentNumbers);
        if (computed) {
            EXPECT_EQ(sentAmounts, (std::vector<std::string>{"1234.57", "12345678", "33.33", "1234.5"}));
        }
        QList<QStringList> failed;
        for (const InvoiceRowInfo& row : dialog.failedRows())
            failed << QStringList{row.invoiceNumber, row.totalAmount, row.errorInfo};
        QList<QStringList> expected;
        if (!computed)
            expected << QStringList{"10000001", "=1395.06/1.13", "[金额]（单元格D4）" + uncomputed};
        expected << QStringList{"10000002", "1234.567", typed};
        if (!computed)
            expected << QStringList{"10000004", "=100/3", "[金额]（单元格D7）" + uncomputed};
        EXPECT_EQ(failed, expected);
        EXPECT_EQ(messages.texts().back(),
                  QStringLiteral("excel发票导入:成功%1,失败%2条,失败数据是否导出Excel?").arg(sentAmounts.size()).arg(expected.size()));

        // The failed-rows workbook gives the amount back as it was typed: imported again, it is
        // refused again for what was typed.
        CDlgBillInput_ExcelInput again;
        ASSERT_EQ(again.ReadExcelFile(target), 0);
        EXPECT_TRUE(again.acceptedRows().empty());
        QStringList typedAgain;
        for (const InvoiceRowInfo& row : again.failedRows()) {
            if (row.invoiceNumber == u"10000002")
                typedAgain << row.totalAmount << row.errorInfo;
        }
        const QString typedCell = computed ? QStringLiteral("D3") : QStringLiteral("D4");
        EXPECT_EQ(typedAgain, (QStringList{"1234.567", QString(typed).replace(QStringLiteral("D5"), typedCell)}));
    }
}

TEST_F(ExcelRoad, TheLastImportToEndOffersTheFailedRowsOfBoth)
{
    useHost(CaptureFamily::PurchasePage);
    InvoiceRowInfo refusedByDialog = Row("12");
    refusedByDialog.errorInfo = QStringLiteral("[发票代码] 格式不正确！");
    InvoiceRowInfo laterRefused = Row("1234567890");
    laterRefused.errorInfo = QStringLiteral("[发票代码] 格式不正确！");

    // The service refuses the impossible date with its own message.
    controller->StartExcelImport({Row("044001900111"), Row("044001900222", "2024-13-45")}, {refusedByDialog});
    controller->StartExcelImport({Row("044001900333")}, {laterRefused});
    EXPECT_EQ(controller->m_nExcelBatches, 2);
    EXPECT_EQ(controller->m_nRunningWorkers, 2);
    const auto cleared = ListRefreshStep::ClearFilterTexts | ListRefreshStep::ReloadFirstPage |
                         ListRefreshStep::SelectFirstFilters;
    EXPECT_EQ(host->refreshes, (std::vector<ListRefreshSteps>{cleared, cleared}));

    messages.queueAnswer(platform::AnswerYes);
    const QString target = testsupport::FreshFolder(QStringLiteral("failed")) + QStringLiteral("/失败数据.xlsx");
    picker.queueSave(target);
    ASSERT_TRUE(waitForWorkers());

    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("excel发票导入:成功2,失败3条,失败数据是否导出Excel?")});
    EXPECT_EQ(messages.requests().front().flags, unsigned(platform::MsgYesNo));
    ASSERT_EQ(picker.saveRequests().size(), 1u);
    EXPECT_EQ(picker.saveRequests().front().proposedName, QStringLiteral("20261212080509.xlsx"));
    EXPECT_TRUE(picker.saveRequests().front().suffixFromFilter);
    platform::SpreadsheetReader workbook;
    ASSERT_TRUE(workbook.load(target)) << workbook.errorString().toStdString();
    QStringList cells;
    for (int row = workbook.sheet().firstRow(); row <= workbook.sheet().lastRow(); ++row) {
        for (int column = workbook.sheet().firstColumn(); column <= workbook.sheet().lastColumn(); ++column)
            cells << workbook.sheet().cell(row, column).text;
    }
    EXPECT_EQ(cells.count(QStringLiteral("[发票代码] 格式不正确！")), 2);
    EXPECT_EQ(cells.count(QStringLiteral("开票日期格式错误")), 1);
    EXPECT_TRUE(cells.contains(QStringLiteral("2024-13-45")));

    const std::vector<std::string> types = sent(kPurchaseRows, "invoiceType");
    EXPECT_EQ(types, (std::vector<std::string>(3, "1")));
    EXPECT_EQ(sent(kPurchaseRows, "collectionType"), (std::vector<std::string>(3, "3")));
    EXPECT_EQ(added().size(), 2u);
    EXPECT_EQ(controller->m_nExcelBatches, 0);
    EXPECT_TRUE(controller->m_vecFailedRows.empty());
    EXPECT_TRUE(controller->m_vecExcelRows.empty());
    EXPECT_EQ(controller->m_nExcelSucceeded, 0);
}

TEST_F(ExcelRoad, AnImportWhereEveryRowVerifiesAsksNothing)
{
    useHost(CaptureFamily::PurchasePage);
    controller->StartExcelImport({Row("044001900111"), Row("044001900222")}, {});
    EXPECT_EQ(host->timers, (std::vector<std::pair<int, int>>{{CaptureHost::kPollTimer, 2000}}));
    ASSERT_TRUE(waitForWorkers());
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_TRUE(picker.saveRequests().empty());
    EXPECT_EQ(added().size(), 2u);
    EXPECT_TRUE(controller->m_vecExcelRows.empty());
    EXPECT_EQ(controller->m_nExcelSucceeded, 0);

    // A declined offer writes nothing and forgets the rows all the same.
    controller->StartExcelImport({}, {Row("12")});
    messages.queueAnswer(platform::AnswerNo);
    ASSERT_TRUE(waitForWorkers());
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("excel发票导入:成功0,失败1条,失败数据是否导出Excel?")});
    EXPECT_TRUE(picker.saveRequests().empty());
    EXPECT_TRUE(controller->m_vecFailedRows.empty());
}

// Rows the page's check takes but the service never answers for come back with why, and with
// their numbers as numbers in their own formats, as the rows the check refused do; read back by
// another program (openpyxl).
TEST_F(ExcelRoad, RowsTheServiceNeverAnsweredForComeBackWithWhyAndTheirNumbersAsWritten)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("unanswered-rows"));
    const QString source = folder + QStringLiteral("/invoices.xlsx");
    QProcess writer;
    writer.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QStringLiteral("import sys,openpyxl\n"
                                                       "b=openpyxl.Workbook();s=b.active\n"
                                                       "s.append(['发票代码','发票号码','开票日期','金额','校验码后六位'])\n"
                                                       "s.append(['','','','',''])\n"
                                                       "s.append([3100191130,12345678,'2024-03-15',1234.5,'123456'])\n"
                                                       "for c,f in (('A3','0'),('B3','0'),('D3','#,##0.00')):s[c].number_format=f\n"
                                                       "b.save(sys.argv[1])"),
                  source});
    ASSERT_TRUE(writer.waitForFinished(testsupport::kPatientMs));
    ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();

    useHost(CaptureFamily::PurchasePage);
    CDlgBillInput_ExcelInput dialog;
    ASSERT_EQ(dialog.ReadExcelFile(source), 0);
    ASSERT_EQ(dialog.acceptedRows().size(), 1u);
    server.setAnswer(kPurchaseRows, ScriptedAnswer::Dropped(ScriptedAnswer::Drop::BeforeAnswer));
    controller->StartExcelImport(dialog.acceptedRows(), dialog.failedRows());
    messages.queueAnswer(platform::AnswerYes);
    const QString target = folder + QStringLiteral("/failed.xlsx");
    picker.queueSave(target);
    ASSERT_TRUE(waitForWorkers());
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("excel发票导入:成功0,失败1条,失败数据是否导出Excel?")});

    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QStringLiteral("import json,sys,openpyxl\n"
                                                       "s=openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                                       "r=[c for c in s[s.max_row]]\n"
                                                       "print(json.dumps([[c.value for c in r],[c.number_format for c in r]],ensure_ascii=False))"),
                  target});
    ASSERT_TRUE(reader.waitForFinished(testsupport::kPatientMs));
    const QJsonArray read = QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
    ASSERT_EQ(read.size(), 2) << reader.readAllStandardError().toStdString();
    const QJsonArray values = read[0].toArray();
    const QJsonArray formats = read[1].toArray();
    ASSERT_GE(values.size(), 6);
    EXPECT_TRUE(values[0].isDouble());
    EXPECT_EQ(values[0].toDouble(), 3100191130.0);
    EXPECT_EQ(formats[0].toString(), QStringLiteral("0"));
    EXPECT_TRUE(values[1].isDouble());
    EXPECT_EQ(values[1].toDouble(), 12345678.0);
    EXPECT_TRUE(values[3].isDouble());
    EXPECT_EQ(values[3].toDouble(), 1234.5);
    EXPECT_EQ(formats[3].toString(), QStringLiteral("#,##0.00"));
    EXPECT_EQ(values[4].toString(), QStringLiteral("123456"));
    EXPECT_FALSE(values[5].toString().trimmed().isEmpty()) << "the row comes back without a reason";
}

}  // namespace

namespace {

// Runs a Python program (Debian's python, which sees its openpyxl, xlwt and xlrd) with the
// arguments; its output, or nothing with the reason in error.
std::optional<QByteArray> RunPython(const QString& program, const QStringList& arguments, QString* error)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), program} + arguments);
    if (!python.waitForFinished(testsupport::kPatientMs) || python.exitCode() != 0) {
        *error = QString::fromUtf8(python.readAllStandardError()) + python.errorString();
        return std::nullopt;
    }
    return python.readAllStandardOutput();
}

// The invoices of the cell kinds test, as openpyxl and xlwt write them: a date where the amount
// goes, a plain number where the date goes, a date that does not exist, and a row as it should be.
const char* const kOtherKindsOpenpyxl =
    "import sys,datetime,openpyxl\n"
    "b=openpyxl.Workbook();s=b.active\n"
    "s.append(['说明'])\n"
    "s.append(['发票代码','发票号码','开票日期','金额','校验码后六位'])\n"
    "s.append(['3100191130','10000001','2024-03-15',datetime.date(2026,10,5)])\n"
    "s['D3'].number_format='yyyy\"年\"m\"月\"d\"日\"'\n"
    "s.append(['3100191130','10000002',46300,1234.5])\n"
    "s.append(['3100191130','10000003','2026-13-45',1234.5])\n"
    "s.append(['3100191130','10000004',datetime.date(2024,3,15),1234.5])\n"
    "s['C6'].number_format='yyyy-mm-dd'\n"
    "b.save(sys.argv[1])\n";
const char* const kOtherKindsXlwt =
    "import sys,datetime,xlwt\n"
    "b=xlwt.Workbook();s=b.add_sheet('Sheet1')\n"
    "s.write(0,0,'说明')\n"
    "for c,t in enumerate(['发票代码','发票号码','开票日期','金额','校验码后六位']):s.write(1,c,t)\n"
    "for r,n in enumerate(['10000001','10000002','10000003','10000004']):s.write(2+r,0,'3100191130');s.write(2+r,1,n)\n"
    "s.write(2,2,'2024-03-15');s.write(2,3,datetime.date(2026,10,5),xlwt.easyxf(num_format_str='yyyy\"年\"m\"月\"d\"日\"'))\n"
    "s.write(3,2,46300);s.write(3,3,1234.5)\n"
    "s.write(4,2,'2026-13-45');s.write(4,3,1234.5)\n"
    "s.write(5,2,datetime.date(2024,3,15),xlwt.easyxf(num_format_str='yyyy-mm-dd'));s.write(5,3,1234.5)\n"
    "b.save(sys.argv[1])\n";

}  // namespace

// A cell of another kind than its column is refused naming it, from openpyxl's .xlsx, xlwt's
// .xls and LibreOffice's .xlsx of it: a date in the amount column (not sent as its serial 46300),
// a plain number in the date column; a date that does not exist is refused by the page, not left
// to the service. The failed-rows workbook, read by openpyxl, gives the date back as a date and the
// number as a number, the reasons wrapped in a column of a width that reads; imported again
// unchanged, each row is refused again for the same reason.
TEST_F(ExcelRoad, ACellOfAnotherKindThanItsColumnIsRefusedNamingIt)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("other-kinds"));
    QString error;
    const QString openpyxl = folder + QStringLiteral("/openpyxl.xlsx");
    const QString xlwt = folder + QStringLiteral("/xlwt.xls");
    ASSERT_TRUE(RunPython(QString::fromUtf8(kOtherKindsOpenpyxl), {openpyxl}, &error)) << error.toStdString();
    ASSERT_TRUE(RunPython(QString::fromUtf8(kOtherKindsXlwt), {xlwt}, &error)) << error.toStdString();
    ASSERT_TRUE(testsupport::HasLibreOffice()) << "LibreOffice (soffice) is needed to save the workbook as it does";
    const QString libreOffice = testsupport::SavedByLibreOffice(xlwt, &error);
    ASSERT_FALSE(libreOffice.isEmpty()) << error.toStdString();
    const QStringList reasons{
        QStringLiteral("[金额]（单元格D3）是日期2026-10-05，不是金额，请只填写金额的数字"),
        QStringLiteral("[开票日期]（单元格C4）是数字46300，不是日期，请填写日期（如2024-03-15）"),
        QStringLiteral("[开票日期] 2026-13-45不是存在的日期！")};
    for (const QString& source : {openpyxl, xlwt, libreOffice}) {
        SCOPED_TRACE(source.toStdString());
        useHost(CaptureFamily::PurchasePage);
        server.clearRequests();
        CDlgBillInput_ExcelInput dialog;
        ASSERT_EQ(dialog.ReadExcelFile(source), 0);
        QStringList refused;
        for (const InvoiceRowInfo& row : dialog.failedRows())
            refused << row.errorInfo;
        EXPECT_EQ(refused, reasons);
        controller->StartExcelImport(dialog.acceptedRows(), dialog.failedRows());
        messages.queueAnswer(platform::AnswerYes);
        const QString target = testsupport::FreshFolder(QStringLiteral("other-kinds-failed")) + QStringLiteral("/failed.xlsx");
        picker.queueSave(target);
        ASSERT_TRUE(waitForWorkers());
        EXPECT_EQ(sent(kPurchaseRows, "invoiceNumber"), (std::vector<std::string>{"10000004"}));
        EXPECT_EQ(sent(kPurchaseRows, "totalAmount"), (std::vector<std::string>{"1234.5"}));
        EXPECT_EQ(sent(kPurchaseRows, "billingDate"), (std::vector<std::string>{"2024-03-15"}));

        const std::optional<QByteArray> read = RunPython(
            QStringLiteral("import json,sys,openpyxl\n"
                           "s=openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                           "print(json.dumps([s['D3'].data_type,s['D3'].is_date,str(s['D3'].value),s['C4'].data_type,str(s['C4'].value),"
                           "s.column_dimensions['F'].width,s['F3'].alignment.wrap_text]))"),
            {target}, &error);
        ASSERT_TRUE(read) << error.toStdString();
        const QJsonArray cells = QJsonDocument::fromJson(*read).array();
        ASSERT_EQ(cells.size(), 7) << read->toStdString();
        EXPECT_TRUE(cells[1].toBool()) << "the amount's date came back as " << cells[0].toString().toStdString();
        EXPECT_EQ(cells[2].toString(), QStringLiteral("2026-10-05 00:00:00"));
        EXPECT_EQ(cells[3].toString(), QStringLiteral("n"));
        EXPECT_EQ(cells[4].toString(), QStringLiteral("46300"));
        // The file stores a width with the cell's padding, under a digit more.
        EXPECT_LE(cells[5].toDouble(), platform::SpreadsheetWriter::kReadableWidth + 1) << "the reasons' column is too wide to read";
        EXPECT_TRUE(cells[6].toBool()) << "the reason is not wrapped";

        CDlgBillInput_ExcelInput again;
        ASSERT_EQ(again.ReadExcelFile(target), 0);
        EXPECT_TRUE(again.acceptedRows().empty());
        QStringList refusedAgain;
        for (const InvoiceRowInfo& row : again.failedRows())
            refusedAgain << row.errorInfo;
        EXPECT_EQ(refusedAgain, reasons);
    }
}

// Against a service that stopped answering, the row it left unanswered comes back as of unknown
// outcome and the rows after it at once as not sent: the service is asked once, not once per row.
TEST_F(ExcelRoad, AfterARowTheServiceLeftUnansweredTheRestComeBackAtOnceNotSent)
{
    useHost(CaptureFamily::PurchasePage);
    std::vector<InvoiceRowInfo> rows;
    for (int i = 0; i < 12; ++i) {
        InvoiceRowInfo row = Row("044001900111");
        row.invoiceNumber = QStringLiteral("100000%1").arg(i + 10);
        rows.push_back(row);
    }
    const webservice::TransferLimits limits = webservice::CurrentTransferLimits();
    webservice::SetTransferLimits(testsupport::WithShortPosts(limits));
    server.setAnswer(kPurchaseRows, ScriptedAnswer::PassThrough().after(30s));
    controller->StartExcelImport(rows, {});
    messages.queueAnswer(platform::AnswerYes);
    const QString target = testsupport::FreshFolder(QStringLiteral("unanswered-service")) + QStringLiteral("/failed.xlsx");
    picker.queueSave(target);
    const bool ended = waitForWorkers();
    webservice::SetTransferLimits(limits);
    ASSERT_TRUE(ended);
    EXPECT_EQ(server.requestsFor(kPurchaseRows).size(), 1u);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("excel发票导入:成功0,失败12条,失败数据是否导出Excel?")});
    QString error;
    const auto cells = testsupport::OpenpyxlCells(target, &error);
    ASSERT_EQ(cells.size(), 14u) << error.toStdString();
    for (std::size_t i = 0; i < 12; ++i) {
        const std::vector<testsupport::OpenpyxlCell>& row = cells[2 + i];
        ASSERT_GE(row.size(), 6u);
        EXPECT_EQ(row[1].value, rows[i].invoiceNumber);
        EXPECT_TRUE(row[5].value.startsWith(i == 0 ? QStringLiteral("结果未知：") : QStringLiteral("未发送：")))
            << i << ": " << row[5].value.toStdString();
    }
}

// 取消 on the box that counts the rows as they go stops the sending at once, against a service
// that holds its answers and one that answers each row after a while: the row under way is not
// waited for, the rows after it come back not sent saying the import was cancelled (read back by
// openpyxl), and the user reads how many were not sent before the offer of the failed rows. The
// box stands beside the page, which stays usable.
TEST_F(ExcelRoad, CancelWhileTheRowsAreSentStopsAtOnceAndGivesTheRestBackNotSent)
{
    struct Case {
        const char* name;
        std::chrono::milliseconds answerAfter;
        std::size_t sentBeforeCancel;
    };
    const Case cases[] = {{"hung", 10min, 1}, {"running", 300ms, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useHost(CaptureFamily::PurchasePage);
        server.clearRequests();
        server.setAnswer(kPurchaseRows, ScriptedAnswer::PassThrough().after(c.answerAfter));
        std::vector<InvoiceRowInfo> rows;
        for (int i = 0; i < 12; ++i) {
            InvoiceRowInfo row = Row("044001900111");
            row.invoiceNumber = QStringLiteral("200000%1").arg(i + 10);
            rows.push_back(row);
        }
        controller->StartExcelImport(rows, {});
        ASSERT_EQ(controller->ExcelSendingBoxes().size(), 1u);
        CDlgProgress* box = controller->ExcelSendingBoxes().front();
        EXPECT_TRUE(box->isVisible());
        EXPECT_FALSE(box->isModal());
        ASSERT_TRUE(testsupport::WaitUntil([&] { return server.requestsFor(kPurchaseRows).size() >= c.sentBeforeCancel; }));
        auto* cancel = box->findChild<QPushButton*>();
        ASSERT_TRUE(cancel && cancel->isVisible());
        messages.queueAnswer(platform::AnswerYes);
        const QString target = testsupport::FreshFolder(QStringLiteral("cancelled-") + QLatin1String(c.name)) + QStringLiteral("/failed.xlsx");
        picker.queueSave(target);
        const qsizetype toldBefore = messages.texts().size();
        const std::size_t sentAtCancel = server.requestsFor(kPurchaseRows).size();
        QTest::mouseClick(cancel, Qt::LeftButton);
        // The subject is the time itself: the row under way ends with the stop, well before the
        // five seconds a request waits for its answer.
        ASSERT_TRUE(QTest::qWaitFor([&] { return controller->m_nRunningWorkers == 0; }, 4000));
        server.clearAnswers(kPurchaseRows);
        EXPECT_TRUE(controller->ExcelSendingBoxes().empty());
        // No row went after the one under way at the 取消.
        EXPECT_LE(server.requestsFor(kPurchaseRows).size(), sentAtCancel + 1);
        QString error;
        const auto cells = testsupport::OpenpyxlCells(target, &error);
        ASSERT_GE(cells.size(), 3u) << error.toStdString();
        // The rows given back are the last ones: the row under way first, when its answer had not
        // come, then those not sent.
        const std::size_t failed = cells.size() - 2;
        std::size_t unsent = 0;
        for (std::size_t i = 0; i < failed; ++i) {
            const std::vector<testsupport::OpenpyxlCell>& row = cells[2 + i];
            ASSERT_GE(row.size(), 6u);
            EXPECT_EQ(row[1].value, rows[rows.size() - failed + i].invoiceNumber);
            const bool notSent = row[5].value.startsWith(QStringLiteral("未发送：导入已取消，此行没有发送"));
            unsent += notSent ? 1 : 0;
            const QString expected = i == 0 && !notSent ? QStringLiteral("结果未知：导入已取消时此行正在发送，没有等待答复")
                                                        : QStringLiteral("未发送：导入已取消，此行没有发送");
            EXPECT_TRUE(row[5].value.startsWith(expected)) << i << ": " << row[5].value.toStdString();
        }
        EXPECT_GE(unsent + 1, rows.size() - sentAtCancel);
        const QStringList told = messages.texts().mid(toldBefore);
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told.front().startsWith(QStringLiteral("导入已取消，%1条没有发送").arg(unsent))) << told.front().toStdString();
    }
}

// The failed-rows workbook in .xls wraps its long reasons within a column of a width that reads,
// as xlrd reads the file and as LibreOffice shows it (saved again as .xlsx, read by openpyxl).
TEST_F(ExcelRoad, TheXlsFailedRowsWorkbookWrapsItsReasonsInAReadableWidth)
{
    InvoiceRowInfo row = Row("044001900111");
    row.errorInfo = QStringLiteral("结果未知：此行已发送，服务没有按时答复，可能已经录入，请先在发票列表中查看，没有的再导入；") +
                    QStringLiteral("发票代码、发票号码、开票日期与金额均已核对，请勿重复录入同一张发票").repeated(3);
    const QString target = testsupport::FreshFolder(QStringLiteral("wrapped-xls")) + QStringLiteral("/failed.xls");
    ASSERT_EQ(ExportFailedRows({row}, target), 0);
    const double readable = platform::SpreadsheetWriter::kReadableWidth + 1;  // the file's width has the cell's padding

    QString error;
    const std::optional<QByteArray> xlrd = RunPython(
        QStringLiteral("import json,sys,xlrd\n"
                       "b=xlrd.open_workbook(sys.argv[1],formatting_info=True);s=b.sheet_by_index(0)\n"
                       "x=b.xf_list[s.cell_xf_index(2,5)]\n"
                       "print(json.dumps([s.cell_value(2,5),x.alignment.text_wrapped,s.colinfo_map[5].width/256]))"),
        {target}, &error);
    ASSERT_TRUE(xlrd) << error.toStdString();
    const QJsonArray read = QJsonDocument::fromJson(*xlrd).array();
    ASSERT_EQ(read.size(), 3) << xlrd->toStdString();
    EXPECT_EQ(read[0].toString(), row.errorInfo);
    EXPECT_EQ(read[1].toInt(), 1) << "the reason is not wrapped";
    EXPECT_LE(read[2].toDouble(), readable) << "the reasons' column is too wide to read";

    ASSERT_TRUE(testsupport::HasLibreOffice()) << "LibreOffice (soffice) is needed to show the workbook as it does";
    const QString saved = testsupport::SavedByLibreOffice(target, &error);
    ASSERT_FALSE(saved.isEmpty()) << error.toStdString();
    const std::optional<QByteArray> shown =
        RunPython(QStringLiteral("import json,sys,openpyxl\n"
                                 "s=openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                 "print(json.dumps([s['F3'].alignment.wrap_text,s.column_dimensions['F'].width]))"),
                  {saved}, &error);
    ASSERT_TRUE(shown) << error.toStdString();
    const QJsonArray look = QJsonDocument::fromJson(*shown).array();
    ASSERT_EQ(look.size(), 2) << shown->toStdString();
    EXPECT_TRUE(look[0].toBool()) << "LibreOffice does not wrap the reason";
    EXPECT_LE(look[1].toDouble(), readable);
}

// Rows the service refuses give the formulas their amounts were computed by back as formulas, as
// openpyxl reads them: LibreOffice computed =1395.06/1.13 and =100/3.
TEST_F(ExcelRoad, RowsTheServiceRefusedGiveTheirFormulasBackAsFormulas)
{
    useHost(CaptureFamily::PurchasePage);
    CDlgBillInput_ExcelInput dialog;
    ASSERT_EQ(dialog.ReadExcelFile(testpaths::SourceDir() + QStringLiteral("/tests/data/workbooks/libreoffice-formats-invoices.xlsx")), 0);
    server.setAnswer(kPurchaseRows, ScriptedAnswer::Json(R"({"code":3,"msg":"发票已存在"})"));
    controller->StartExcelImport(dialog.acceptedRows(), dialog.failedRows());
    messages.queueAnswer(platform::AnswerYes);
    const QString target = testsupport::FreshFolder(QStringLiteral("refused-formulas")) + QStringLiteral("/failed.xlsx");
    picker.queueSave(target);
    ASSERT_TRUE(waitForWorkers());
    EXPECT_EQ(sent(kPurchaseRows, "totalAmount"), (std::vector<std::string>{"1234.57", "12345678", "33.33", "1234.5"}));
    QString error;
    const auto cells = testsupport::OpenpyxlCells(target, &error);
    ASSERT_GE(cells.size(), 3u) << error.toStdString();
    QStringList formulas;
    for (std::size_t i = 2; i < cells.size(); ++i) {
        if (cells[i].size() > 3 && cells[i][3].type == u"f")
            formulas << cells[i][1].value + u' ' + cells[i][3].value;
    }
    EXPECT_EQ(formulas, (QStringList{QStringLiteral("10000001 =1395.06/1.13"), QStringLiteral("10000004 =100/3")}));
}

namespace {

QList<QStringList> FailedRowsOf(const CDlgBillInput_ExcelInput& dialog)
{
    QList<QStringList> failed;
    for (const InvoiceRowInfo& row : dialog.failedRows())
        failed << QStringList{row.invoiceCode, row.invoiceNumber, row.totalAmount, row.checkCode, row.errorInfo};
    return failed;
}

}  // namespace

// A check code by formula is refused and goes back to the failed-rows workbook (.xls) as that
// formula; one reading another sheet as its text with a note. Imported again unchanged both are
// refused again; saved by LibreOffice, which computes the formula, its empty text is refused as
// no check code, and the text of the other is refused as a formula: no row is taken with a
// formula's text. An amount merged over 金额 and 校验码后六位 is the amount alone.
void ExcelRoad::importRefusedCells(const char* file)
{
    useHost(CaptureFamily::PurchasePage);
    const QString uncomputed = QStringLiteral("是没有计算结果的公式：工作簿未保存公式的值，请用Excel、WPS等表格程序打开并保存后重新导入");
    // Opening the workbook given back cannot compute it: the reason asks for what can help.
    const QString asText = QStringLiteral("是没有计算结果的公式，它读取了本行以外的单元格、其他工作表或名称，无法写回为公式，"
                                          "已写成公式的文字：请填写它的值后重新导入，或用Excel、WPS等表格程序打开并保存原来的工作簿后重新导入原来的工作簿");
    const QString code = QStringLiteral("044031900111");
    CDlgBillInput_ExcelInput dialog;
    ASSERT_EQ(dialog.ReadExcelFile(testpaths::SourceDir() + QStringLiteral("/tests/data/workbooks/") + QLatin1String(file)), 0);
    const QList<QStringList> failed{
        {code, "10000001", "", "=IF(1,\"\",\"x\")", "[校验码后六位]（单元格E3）" + uncomputed},
        {code, "10000003", "", "=其他!A1", "[校验码后六位]（单元格E5）" + asText}};
    EXPECT_EQ(FailedRowsOf(dialog), failed) << file;
    controller->StartExcelImport(dialog.acceptedRows(), dialog.failedRows());
    messages.queueAnswer(platform::AnswerYes);
    const QString target = testsupport::FreshFolder(QStringLiteral("refused-") + QLatin1String(file)) + QStringLiteral("/failed.xls");
    picker.queueSave(target);
    ASSERT_TRUE(waitForWorkers());
    EXPECT_EQ(sent(kPurchaseRows, "invoiceNumber"), (std::vector<std::string>{"10000002"})) << file;
    EXPECT_EQ(sent(kPurchaseRows, "totalAmount"), (std::vector<std::string>{"1200"})) << file;
    EXPECT_EQ(sent(kPurchaseRows, "checkCode"), (std::vector<std::string>{""})) << file;

    CDlgBillInput_ExcelInput again;
    ASSERT_EQ(again.ReadExcelFile(target), 0);
    EXPECT_TRUE(again.acceptedRows().empty()) << file;
    QList<QStringList> failedAgain = failed;
    failedAgain[1].back() = QStringLiteral("[校验码后六位]（单元格E4）“=其他!A1”是写成文字的公式，请填写它的值，或改正后写成公式重新导入");
    EXPECT_EQ(FailedRowsOf(again), failedAgain) << file;

    ASSERT_TRUE(testsupport::HasLibreOffice()) << "LibreOffice (soffice) is needed to open the failed-rows workbook";
    QString error;
    const QString saved = testsupport::SavedByLibreOffice(target, &error);
    ASSERT_FALSE(saved.isEmpty()) << error.toStdString();
    CDlgBillInput_ExcelInput computed;
    ASSERT_EQ(computed.ReadExcelFile(saved), 0);
    EXPECT_TRUE(computed.acceptedRows().empty()) << file;
    failedAgain[0][3].clear();
    failedAgain[0].back() = QStringLiteral("[校验码] 应由6位数字组成！");
    EXPECT_EQ(FailedRowsOf(computed), failedAgain) << file;
}

TEST_F(ExcelRoad, OpenpyxlRefusedFormulasGoBackAsFormulasAndAreRefusedAgainUnchanged)
{
    importRefusedCells("openpyxl-refused-invoices.xlsx");
}

TEST_F(ExcelRoad, XlwtRefusedFormulasGoBackAsFormulasAndAreRefusedAgainUnchanged)
{
    importRefusedCells("xlwt-refused-invoices.xls");
}
