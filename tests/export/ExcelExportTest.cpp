// Excel exports run end to end: a job through the runner and its progress dialog into a real
// workbook, read back with the spreadsheet reader.
#include "export/CreateExportWorkbook.h"
#include "export/ExportJob.h"

#include "foundation/CGlobalConfig.h"
#include "platform/ShortestNumberText.h"
#include "platform/SpreadsheetReader.h"
#include "platform/SpreadsheetShownValue.h"
#include "standin/StandinServer.h"
#include "support/ScopedResponders.h"
#include "support/TestEnvironment.h"
#include "support/ColumnsShowTexts.h"
#include "support/LibreOfficeConvert.h"
#include "support/XlsxSheetLayout.h"
#include "export/ExportTemplateFilter.h"
#include "export/ExportWorkbook.h"
#include "uikit/CDlgProgress.h"
#include "uikit/FailureReporter.h"
#include "webservice/CWebServiceClient.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <initializer_list>
#include <utility>

#include <gtest/gtest.h>

namespace {

using platform::CellKind;
using platform::SpreadsheetCell;
using platform::SpreadsheetFormat;
using platform::SpreadsheetSheet;
using Pairs = std::initializer_list<std::pair<const char*, QString>>;

// Fills the type code and the face fields in val, in the order given. The record's own texts, such
// as invoiceTexts and annexTexts, keep their defaults, so a test whose column reads those sets
// them on the returned invoice. A pair with an empty value still adds a field, which is not the
// same as leaving the key out.
InvoiceInfo Invoice(int type, Pairs fields)
{
    InvoiceInfo invoice;
    invoice.invoiceTypeCode = type;
    for (const auto& [key, value] : fields) {
        InvFieldInfo field;
        field.CloudName = QString::fromUtf8(key);
        field.strValue = value;
        invoice.val.push_back(field);
    }
    return invoice;
}

// The caption goes into strOtherName, which the header row shows. Sub-columns of a goods list are
// not built here, because their caption sits in FieldName of an InvFieldDetail.
InvFieldInfo Column(const char* key, const QString& caption)
{
    InvFieldInfo column;
    column.CloudName = QString::fromUtf8(key);
    column.strOtherName = caption;
    return column;
}

// A goods line from key:value cells.
QString Line(Pairs cells)
{
    // {{"taxRate", "0.06"}, {"tax", "6"}} becomes taxRate:0.06&0_0&tax:6. Nothing is escaped, so a
    // value used in a test must not contain the separators itself.
    QStringList parts;
    for (const auto& [key, value] : cells)
        parts << QString::fromUtf8(key) + QLatin1Char(':') + value;
    return parts.join(QStringLiteral("&0_0&"));
}

// Puts && between goods lines, so the lines tax:6 and tax:13 become tax:6&&tax:13. An invoice with
// a single line can take the result of Line directly, as the toll test does.
QString Lines(std::initializer_list<QString> lines)
{
    return QStringList(lines).join(QStringLiteral("&&"));
}

// An invoice whose type is not in the list gets no row. The default leaves out kinds such as 11,
// 15, 23 and 25, so a test that exports those has to pass its own list, or its rows are missing
// without any failure being reported by this helper.
ExportJob Job(std::vector<InvoiceInfo> invoices, std::vector<InvFieldInfo> columns, bool byGoods = false,
              const QString& types = QStringLiteral("1,10,14,20,22,26,27,101"))
{
    ExportJob job;
    job.m_vecExportInvoices = std::move(invoices);
    job.m_vecExportField = std::move(columns);
    job.m_ExportModInfo.isByGoodsExport = byGoods;
    job.m_ExportModInfo.invTypeList = types;
    return job;
}

// What one export left behind. The outcome and the read flag start at their failing values, so a
// result that was never filled in cannot pass for a good one. The opened files and message box
// texts are those caught by the scoped responders while the export ran.
struct Result {
    JobOutcome outcome = JobOutcome::Failed;
    bool read = false;
    SpreadsheetSheet sheet;
    QStringList failures;
    QStringList opened;
    QStringList boxes;
};

// The progress dialog and runner of the window that exports.
struct ExportWindow {
    // The runner is given a reference to the dialog, so the dialog has to be declared first:
    // members are built in this order and destroyed in reverse. One window can serve several
    // exports, which the cancel test uses to show that a cancel does not carry over.
    CDlgProgress dialog;
    ProgressJobRunner runner{dialog};
};

// The first value spares a test the closing delay. ByItself is for tests of the closing or of a
// cancel, where an accept sent by this helper would get in the way.
enum class DialogEnd { AsSoonAsTheWorkerReturned, ByItself };

// Runs the export through the window's runner and dialog and reads the file back in the format
// the path asks for. The dialog ends by itself half a second after the last position; most
// tests end it as soon as the worker returned, which keeps the outcome the worker gave.
Result Export(const ExportJob& job, const QString& path, ExportWindow& window,
              DialogEnd end = DialogEnd::AsSoonAsTheWorkerReturned, std::function<void(CDlgProgress&)> whileOpen = {})
{
    // Both responders must exist before the export starts and live until their lists are copied
    // below. They take the place of the user, so a message box or an opened workbook ends up in
    // the result.
    testsupport::ScopedFileOpener opener;
    testsupport::ScopedMessageResponder boxes;
    FailureReporter failures;
    QTimer guard;
    // The export keeps the test inside the dialog's event loop, so a dialog that never closes
    // would hang the whole suite. After 20 seconds the guard records a failure and rejects the
    // dialog, which lets the call return.
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &window.dialog, [&window] {
        ADD_FAILURE() << "the progress dialog stayed open";
        window.dialog.reject();
    });
    guard.start(20000);
    QMetaObject::Connection early;
    // The signal can arrive after the dialog has closed, for instance by a cancel, so it is
    // accepted only while visible.
    if (end == DialogEnd::AsSoonAsTheWorkerReturned)
        early = QObject::connect(&window.runner, &ProgressJobRunner::workerFinished, &window.dialog, [&window] {
            if (window.dialog.isVisible())
                window.dialog.accept();
        });
    // A zero timer fires on the next pass of the event loop, which is the one run inside the
    // export. Calling whileOpen directly would run it before the dialog is open.
    if (whileOpen)
        QTimer::singleShot(0, &window.dialog, [&] { whileOpen(window.dialog); });
    Result result;
    result.outcome = CreateExportWorkbook(job, path, window.runner, failures);
    // The window may be used for another export. If this connection stayed, a later run asked to
    // end by itself would still be accepted as soon as its worker returned.
    QObject::disconnect(early);
    result.failures = failures.Items();
    result.opened = opener.openedFiles();
    result.boxes = boxes.texts();
    // The file is loaded even when the export stopped or failed, since a cancelled export also
    // leaves a workbook. Where there is none, read is false, and tests check it before they look
    // at the sheet.
    platform::SpreadsheetReader reader;
    result.read = reader.load(path);
    result.sheet = reader.sheet();
    return result;
}

// Gives the export a window of its own, so no state of an earlier run, such as a cancel, can reach
// it.
Result Export(const ExportJob& job, const QString& path, DialogEnd end = DialogEnd::AsSoonAsTheWorkerReturned)
{
    ExportWindow window;
    return Export(job, path, window, end);
}

// The name may contain a subfolder, but nothing here creates it. The test of the unwritable target
// relies on that with missing/a.xlsx.
QString Path(const QString& name)
{
    return testsupport::FreshFolder(QStringLiteral("excel")) + QLatin1Char('/') + name;
}

// Fails the test when the cell holds a number, even one whose digits look right, because text and
// number columns are told apart throughout. An empty cell is let through and gives an empty text;
// use IsEmpty where the absence of a cell is the point.
QString Text(const SpreadsheetSheet& sheet, int row, int column)
{
    const SpreadsheetCell& cell = sheet.cell(row, column);
    EXPECT_TRUE(cell.kind == CellKind::Text || cell.kind == CellKind::Empty) << row << "," << column;
    return cell.text;
}

// Checks the kind and the number format before handing back the value. Format 0 is General and 9
// is the built-in whole percentage, so a rate of 0.13 read with 9 is shown as 13% while the cell
// still holds 0.13. The expectations do not stop the test, so a wrong kind also brings a wrong
// value after it.
double Number(const SpreadsheetSheet& sheet, int row, int column, int formatId = 0)
{
    const SpreadsheetCell& cell = sheet.cell(row, column);
    EXPECT_EQ(cell.kind, CellKind::Number) << row << "," << column << " holds " << cell.text.toStdString();
    EXPECT_EQ(cell.numberFormatId, formatId) << row << "," << column;
    return cell.number;
}

bool IsEmpty(const SpreadsheetSheet& sheet, int row, int column)
{
    return sheet.cell(row, column).kind == CellKind::Empty;
}

// A file that cannot be opened gives no bytes, which matches neither of the expected signatures.
QByteArray Head(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(4) : QByteArray();
}

TEST(ExcelExport, FormatSheetAndOpeningFollowThePathAndTemplate)
{
    struct Case {
        QString name;
        bool byGoods;
        bool open;
        QByteArray head;
        QString sheet;
    };
    // The first bytes tell the real format whatever the file is called: an .xlsx workbook is a zip
    // archive, and an .xls workbook is a compound file.
    const QByteArray zip("PK\x03\x04", 4);
    const QByteArray compound("\xD0\xCF\x11\xE0", 4);
    // Only the last suffix counts, and its case does not matter: a.XLSX gives a zip, while a and
    // a.xlsx.bak both fall back to the .xls format. The sheet name follows the template instead,
    // 货物明细 by goods and 发票明细 by invoices, and the two settings are mixed so that neither can stand
    // in for the other.
    for (const Case& c : {Case{"a.XLSX", false, true, zip, "发票明细"}, Case{"a.xls", true, false, compound, "货物明细"},
                          Case{"a", false, false, compound, "发票明细"}, Case{"a.xlsx.bak", true, true, compound, "货物明细"}}) {
        SCOPED_TRACE(c.name.toStdString());
        ExportJob job = Job({Invoice(10, {{"invoiceNumber", "001"}})}, {Column("invoiceNumber", "发票号码")}, c.byGoods);
        job.m_bOpenAfterExport = c.open;
        const QString path = Path(c.name);
        const Result result = Export(job, path);
        EXPECT_EQ(result.outcome, JobOutcome::Completed);
        EXPECT_EQ(Head(path), c.head);
        const SpreadsheetFormat format = c.head == zip ? SpreadsheetFormat::Xlsx : SpreadsheetFormat::Xls;
        // The workbook is loaded a second time with the format stated, because names such as a and
        // a.xlsx.bak do not state it themselves.
        platform::SpreadsheetReader reader;
        ASSERT_TRUE(reader.load(path, format)) << reader.errorString().toStdString();
        EXPECT_EQ(reader.sheet().name, c.sheet);
        EXPECT_EQ(Text(reader.sheet(), 0, 0), "发票号码");
        EXPECT_EQ(Text(reader.sheet(), 1, 0), "001");
        EXPECT_EQ(result.opened, c.open ? QStringList{path} : QStringList{});
    }
}

// The sheet naming the invoices a template left out is as wide as its names and reasons, so that
// a spreadsheet program shows each of them whole ("第 5 张 (99" no more).
TEST(ExcelExport, LeftOutSheetShowsItsNamesAndReasonsWhole)
{
    const QString path = Path(QStringLiteral("left-out.xlsx"));
    FailureReporter failures;
    const std::vector<TemplateLeftOut> leftOut{
        {QStringLiteral("第 5 张 (99012345678901234567)"), QStringLiteral("货物名称不含“办公”，开票日期不在所选月份之内")},
        {QStringLiteral("第 12 张 (N2)"), QStringLiteral("发票类型不在模板所选的类型之中")}};
    {
        // The workbook is written without a job here, so the test has to keep the order of calls
        // itself: the header is ended, the extra sheet added and the file saved. The block
        // destroys the workbook before the failures are checked and the file is read.
        ExportWorkbook book(path, false, failures);
        ASSERT_TRUE(book.IsCreated());
        book.EndHeader();
        book.AddLeftOutSheet(leftOut);
        ASSERT_TRUE(book.Save(path));
    }
    EXPECT_TRUE(failures.Items().isEmpty()) << failures.Items().join(u'\n').toStdString();
    // The caption row is measured along with the names and reasons, since a column has to be wide
    // enough for its caption too.
    std::vector<QStringList> rows{{QStringLiteral("发票"), QStringLiteral("原因")}};
    for (const TemplateLeftOut& invoice : leftOut)
        rows.push_back({invoice.name, invoice.why});
    // The names and reasons stand on the second sheet, after the invoice sheet, hence sheet2.xml.
    const testsupport::XlsxSheetLayout layout =
        testsupport::XlsxSheetLayout::Read(path, QStringLiteral("xl/worksheets/sheet2.xml"));
    ASSERT_TRUE(layout.error.isEmpty()) << layout.error.toStdString();
    // Whether a text fits depends on the font it is measured in. These widths are judged with
    // Calibri at 11 points.
    QFont font(QStringLiteral("Calibri"));
    font.setPointSizeF(11);
    EXPECT_EQ(testsupport::TextsCutOff(layout, rows, font), QStringList());
}

// The invoice sheet is as wide as its cells, so that a spreadsheet program shows each whole: a
// 12-digit code, a date, a long name, a taxpayer number and an amount of 1234567.89 (General),
// in .xlsx and in .xls as LibreOffice opens and saves it.
TEST(ExcelExport, TheInvoiceSheetShowsItsCellsWhole)
{
    const std::vector<InvFieldInfo> columns{Column("invoiceCode", "发票代码"), Column("billingDate", "开票日期"),
                                            Column("salerName", "销方名称"), Column("salerTaxNo", "销方税号"),
                                            Column("totalAmount", "金额")};
    const ExportJob job = Job({Invoice(10, {{"invoiceCode", "044031900111"},
                                            {"billingDate", "2024-03-15"},
                                            {"salerName", "武汉楚天科技发展有限公司第二分公司"},
                                            {"salerTaxNo", "91420100MA4KXXXX1Y"},
                                            {"totalAmount", "1234567.89"}})},
                              columns);
    for (const char* name : {"widths.xlsx", "widths.xls"}) {
        SCOPED_TRACE(name);
        const QString path = Path(QString::fromLatin1(name));
        const Result result = Export(job, path);
        ASSERT_EQ(result.outcome, JobOutcome::Completed);
        EXPECT_TRUE(result.failures.isEmpty()) << result.failures.join(u'\n').toStdString();
        // The layout reader takes .xlsx files only, so the .xls workbook is first opened and saved
        // by LibreOffice and the converted copy is measured. The .xlsx workbook is measured as
        // exported.
        const bool xls = QByteArray(name).endsWith(".xls");
        QString error;
        const QString xlsx = xls ? testsupport::SavedByLibreOffice(path, &error) : path;
        ASSERT_FALSE(xlsx.isEmpty()) << error.toStdString();
        platform::SpreadsheetReader reader;
        ASSERT_TRUE(reader.load(xlsx)) << reader.errorString().toStdString();
        // The amount must be a real number for this test to mean anything: a number is displayed
        // through its format, so the text to fit is the shown one and not the stored one.
        EXPECT_EQ(reader.sheet().cell(1, 4).kind, CellKind::Number);
        std::vector<QStringList> rows;
        // Collects each cell as a spreadsheet program would display it. The date system of the
        // sheet is passed along because the same serial number means another day under the 1904
        // system.
        for (int row = 0; row <= reader.sheet().lastRow(); ++row) {
            QStringList texts;
            for (int column = 0; column < int(columns.size()); ++column)
                texts << platform::ShownValueOf(reader.sheet().cell(row, column), reader.sheet().date1904).text;
            rows.push_back(texts);
        }
        // One caption row and one invoice. The check comes before rows[1] is used, which would
        // otherwise read past the end of a shorter sheet.
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[1][4], QStringLiteral("1234567.89"));
        const testsupport::XlsxSheetLayout layout = testsupport::XlsxSheetLayout::Read(xlsx);
        ASSERT_TRUE(layout.error.isEmpty()) << layout.error.toStdString();
        // The two formats are measured in different fonts, Arial 10 for .xls and Calibri 11 for
        // .xlsx, and a width that suits one need not suit the other.
        QFont font(xls ? QStringLiteral("Arial") : QStringLiteral("Calibri"));
        font.setPointSizeF(xls ? 10 : 11);
        EXPECT_EQ(testsupport::TextsCutOff(layout, rows, font), QStringList());
    }
}

TEST(ExcelExport, EmptyExportSavesTheCaptionRowAndTheDialogEndsItself)
{
    for (const bool byGoods : {false, true}) {
        // Type 3 is not among "1,10", so the second job ends up with no invoice to write although
        // its list is not empty.
        const QString path = Path(QStringLiteral("empty.xlsx"));
        // A list whose invoices the template does not cover is as empty as no list at all.
        for (ExportJob job : {Job({}, {Column("invoiceNumber", "发票号码")}, byGoods),
                              Job({Invoice(3, {})}, {Column("invoiceNumber", "发票号码")}, byGoods, "1,10")}) {
            // The invoice template waits for the dialog to close by itself, which shows that a run
            // with nothing to count still reaches its end. The goods template takes the quick way,
            // so the wait is paid only for one of the two.
            const Result result = Export(job, path, byGoods ? DialogEnd::AsSoonAsTheWorkerReturned : DialogEnd::ByItself);
            EXPECT_EQ(result.outcome, JobOutcome::Completed);
            ASSERT_TRUE(result.read);
            // The columns are named even when no row follows.
            EXPECT_EQ(result.sheet.lastRow(), 0);
            EXPECT_EQ(result.sheet.lastColumn(), 0);
            EXPECT_EQ(Text(result.sheet, 0, 0), "发票号码");
            EXPECT_TRUE(result.failures.isEmpty());
        }
    }
}

TEST(ExcelExport, HeaderFollowsTheTemplateWithOneGoodsListColumn)
{
    // The second line tries the text rules: <, a single & and > are not separators, the control
    // character and the tab have to survive the file format, and the value amount:1 contains a
    // colon and a key name. Only the first colon of a cell parts key and value.
    InvoiceInfo invoice = Invoice(10, {{"invoiceLists", Lines({Line({{"commodityName", "syntax unit"}, {"unit", "个"}, {"taxRate", "0.13"}}),
                                                               Line({{"commodityName", "A<&>\x01\tB"}, {"amount", "amount:1"}})})},
                                       {"totalAmount", "100.5"},
                                       {"remark", ""}});
    invoice.annexTexts[AnnexText::billName] = QStringLiteral("差旅");
    // Five template columns become four. The first invoiceLists column is captioned 明细列表 whatever
    // the template calls it, and the second is dropped, so 备注 moves up from index 4 to 3 and its
    // values have to move with it.
    const ExportJob job = Job({invoice}, {Column("billName", "单据名称"), Column("invoiceLists", "商品"), Column("totalAmount", "金额"),
                                          Column("invoiceLists", "再一列"), Column("remark", "备注")});
    const Result result = Export(job, Path(QStringLiteral("header.xlsx")));
    ASSERT_TRUE(result.read);
    const SpreadsheetSheet& sheet = result.sheet;
    EXPECT_EQ(Text(sheet, 0, 0), "单据名称");
    EXPECT_EQ(Text(sheet, 0, 1), "明细列表");
    EXPECT_EQ(Text(sheet, 0, 2), "金额");
    EXPECT_EQ(Text(sheet, 0, 3), "备注");
    EXPECT_EQ(sheet.lastColumn(), 3);
    // The bill name is taken from the invoice's annexTexts, since val holds no billName field.
    EXPECT_EQ(Text(sheet, 1, 0), "差旅");
    // Only keys become words: values keep "unit", "tax" and "amount" as typed.
    EXPECT_EQ(Text(sheet, 1, 1), QStringLiteral("货物名称:syntax unit,单位:个,税率:0.13;货物名称:A<&>\x01\tB,金额:amount:1"));
    EXPECT_EQ(Number(sheet, 1, 2), 100.5);
    // The empty remark leaves no cell at all, not a cell with an empty text.
    EXPECT_TRUE(IsEmpty(sheet, 1, 3));
    EXPECT_EQ(sheet.lastRow(), 1);
}

TEST(ExcelExport, DeductionFiguresOfTheWholeInvoice)
{
    struct Case {
        const char* what;
        InvoiceInfo invoice;
        std::vector<TaxRateItem> rates;
        double proportion;  // < 0: no cell
        double deductionTax;
    };
    // Both texts describe the same two lines, with taxes 6 and 13. Written either way, the last
    // rate gives 0.13 and the taxes add up to 19.
    const QString twoRates = Lines({Line({{"taxRate", "0.06"}, {"tax", "6"}}), Line({{"taxRate", "0.13"}, {"tax", "13"}})});
    const QString percentRate = Lines({Line({{"taxRate", "6%"}, {"tax", "6"}}), Line({{"taxRate", "13%"}, {"tax", "13"}})});
    // The entry for type 10 holds "0.1", yet 0.13 is expected: for goods invoices the entry only
    // has to exist, and the rate comes from the lines. Type 1 accepts an entry of type 3 but gets
    // no deductible tax. For the ticket, 109 * 0.09 = 9.81. For the air itinerary the fuel
    // surcharge counts as well: (1000 + 50) * 0.09 = 94.5. A ticket without a name gets neither
    // figure.
    const std::vector<Case> cases{
        {"VAT: last rate, summed taxes", Invoice(10, {{"invoiceLists", twoRates}}), {{10, "0.1", 1}}, 0.13, 19},
        {"rates written with %", Invoice(10, {{"invoiceLists", percentRate}}), {{10, "0.1", 1}}, 0.13, 19},
        {"VAT without its entry", Invoice(10, {{"invoiceLists", twoRates}}), {{1, "0.1", 1}}, -1, -1},
        {"type 1 takes any entry", Invoice(1, {{"invoiceLists", twoRates}}), {{3, "0.1", 1}}, 0.13, -1},
        {"ticket", Invoice(20, {{"name", "张三"}, {"amountTax", "109"}}), {{20, "0.09", 0.09}}, 0.09, 9.81},
        {"ticket without a name", Invoice(20, {{"amountTax", "109"}}), {{20, "0.09", 0.09}}, -1, -1},
        {"air itinerary", Invoice(27, {{"name", "李四"}, {"totalAmount", "1000"}, {"fuelSurcharge", "50"}}), {{27, "0.09", 0.09}}, 0.09, 94.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExportJob job = Job({c.invoice}, {Column("proportion", "抵扣比例"), Column("deductionTax", "可抵扣税额")});
        job.m_vecTaxRate = c.rates;
        const Result result = Export(job, Path(QStringLiteral("deduction.xlsx")));
        ASSERT_TRUE(result.read);
        // Minus one marks a figure that must be missing. A zero in the sheet would fail here,
        // since the cell itself has to be absent.
        if (c.proportion < 0)
            EXPECT_TRUE(IsEmpty(result.sheet, 1, 0));
        else
            EXPECT_EQ(Number(result.sheet, 1, 0, 9), c.proportion);  // the exact double
        if (c.deductionTax < 0)
            EXPECT_TRUE(IsEmpty(result.sheet, 1, 1));
        else
            EXPECT_EQ(Number(result.sheet, 1, 1), c.deductionTax);
    }
}

TEST(ExcelExport, GoodsRowsCarryTheirDeductionsByTheRules)
{
    // By goods lines, each row shows its own rate and tax, 0.06 with 6 and 0.13 with 13, not the
    // last rate and the sum of 19 that the invoice template gives for such lines.
    const InvoiceInfo invoice = Invoice(10, {{"invoiceNumber", "8"},
                                             {"invoiceLists", Lines({Line({{"commodityName", "运输服务"}, {"taxRate", "0.06"}, {"tax", "6"}}),
                                                                     Line({{"commodityName", "餐饮"}, {"taxRate", "13%"}, {"tax", "13"}})})}});
    struct Case {
        QString rules;
        bool secondRowFilled;
    };
    // The rules are name parts divided by #. 运输#住宿 matches 运输服务 through its first part, while 餐饮
    // contains neither, so its two deduction cells stay empty. With a##b both rows are filled
    // although neither name contains a or b.
    for (const Case& c : {Case{"", true}, Case{"运输#住宿", false}, Case{"a##b", true}}) {
        SCOPED_TRACE(c.rules.toStdString());
        ExportJob job = Job({invoice}, {Column("invoiceNumber", "号码"), Column("taxRate", "税率"), Column("proportion", "抵扣比例"),
                                        Column("deductionTax", "可抵扣税额")}, true);
        job.m_ExportModInfo.exportRules = c.rules;
        job.m_vecTaxRate = {{10, "0.1", 1}};
        const Result result = Export(job, Path(QStringLiteral("rules.xlsx")));
        ASSERT_TRUE(result.read);
        const SpreadsheetSheet& sheet = result.sheet;
        // Rules decide only about the deduction cells. The row of a line that matches none is
        // still written and still carries its invoice number.
        EXPECT_EQ(sheet.lastRow(), 2);
        EXPECT_EQ(Text(sheet, 1, 0), "8");
        EXPECT_EQ(Text(sheet, 2, 0), "8");
        EXPECT_EQ(Number(sheet, 1, 2, 9), 0.06);
        EXPECT_EQ(Number(sheet, 1, 3), 6);
        if (c.secondRowFilled) {
            EXPECT_EQ(Number(sheet, 2, 2, 9), 0.13);
            EXPECT_EQ(Number(sheet, 2, 3), 13);
        } else {
            EXPECT_TRUE(IsEmpty(sheet, 2, 2));
            EXPECT_TRUE(IsEmpty(sheet, 2, 3));
        }
    }
}

TEST(ExcelExport, InvoiceWithoutGoodsGivesOneRowOfZeroSubColumns)
{
    // A goods list column with details is replaced by its sub-columns. The three here take the
    // indexes 0 to 2, which moves 货物名称 to 3, 金额 to 4 and 号码 to 5.
    InvFieldInfo goods = Column("invoiceLists", "明细");
    for (const auto& [key, caption] : {std::pair{"commodityName", "名称"}, {"quantity", "数量"}, {"taxRate", "税率"}}) {
        InvFieldDetail detail;
        detail.CloudName = QString::fromUtf8(key);
        detail.FieldName = QString::fromUtf8(caption);
        goods.vecDetail.push_back(detail);
    }
    const ExportJob job = Job({Invoice(10, {{"invoiceNumber", "9"}})},
                              {goods, Column("commodityName", "货物名称"), Column("amount", "金额"), Column("invoiceNumber", "号码")}, true);
    const Result result = Export(job, Path(QStringLiteral("nogoods.xlsx")));
    ASSERT_TRUE(result.read);
    const SpreadsheetSheet& sheet = result.sheet;
    EXPECT_EQ(Text(sheet, 0, 0), "名称");
    EXPECT_EQ(Text(sheet, 0, 2), "税率");
    EXPECT_EQ(Text(sheet, 0, 5), "号码");
    EXPECT_EQ(sheet.lastRow(), 1);
    // Without goods, the sub-columns for quantity and rate get zeros, the rate in percentage
    // format, while the name stays empty. The ordinary columns commodityName and amount get
    // nothing, although they name goods values too, so the two ways of asking for a value are not
    // interchangeable.
    EXPECT_TRUE(IsEmpty(sheet, 1, 0));
    EXPECT_EQ(Number(sheet, 1, 1), 0);
    EXPECT_EQ(Number(sheet, 1, 2, 9), 0);
    EXPECT_TRUE(IsEmpty(sheet, 1, 3));
    EXPECT_TRUE(IsEmpty(sheet, 1, 4));
    EXPECT_EQ(Text(sheet, 1, 5), "9");
}

TEST(ExcelExport, TollAndOrdinaryInvoicesFillTheirOwnGoodsColumns)
{
    // A toll invoice, type 14, keeps its passage dates under the keys other invoices use for
    // quantity and unit price. The key alone therefore does not say which column a value belongs
    // to.
    const InvoiceInfo toll = Invoice(14, {{"invoiceLists", Line({{"commodityName", "通行费"}, {"quantity", "2023-01-05"}, {"unitPrice", "3"}})}});
    const InvoiceInfo ordinary = Invoice(10, {{"invoiceLists", Line({{"commodityName", "纸"}, {"quantity", "2"}, {"unitPrice", "5"}})}});
    // Here the caption decides. 货物或应税劳务名称 and 数量 are filled by the ordinary invoice, 项目名称 and the
    // two passage date columns by the toll invoice. The ordinary unit price of 5 finds no column
    // of its own and must not end up under 通行日期至.
    const std::vector<InvFieldInfo> columns{Column("commodityName", "货物或应税劳务名称"), Column("commodityName", "项目名称"),
                                            Column("quantity", "数量"), Column("quantity", "通行日期起"), Column("unitPrice", "通行日期至")};
    // By invoices every goods value is text.
    Result result = Export(Job({toll, ordinary}, columns), Path(QStringLiteral("toll.xlsx")));
    ASSERT_TRUE(result.read);
    EXPECT_TRUE(IsEmpty(result.sheet, 1, 0));
    EXPECT_EQ(Text(result.sheet, 1, 1), "通行费");
    EXPECT_TRUE(IsEmpty(result.sheet, 1, 2));
    EXPECT_EQ(Text(result.sheet, 1, 3), "2023-01-05");
    EXPECT_EQ(Text(result.sheet, 1, 4), "3");
    EXPECT_EQ(Text(result.sheet, 2, 0), "纸");
    EXPECT_TRUE(IsEmpty(result.sheet, 2, 1));
    EXPECT_EQ(Text(result.sheet, 2, 2), "2");
    EXPECT_TRUE(IsEmpty(result.sheet, 2, 3));
    // By goods lines a passage date stays text, a plain number becomes one.
    result = Export(Job({toll, ordinary}, columns, true), Path(QStringLiteral("toll.xlsx")));
    ASSERT_TRUE(result.read);
    EXPECT_TRUE(IsEmpty(result.sheet, 1, 0));
    EXPECT_EQ(Text(result.sheet, 1, 1), "通行费");
    EXPECT_TRUE(IsEmpty(result.sheet, 1, 2));
    EXPECT_EQ(Text(result.sheet, 1, 3), "2023-01-05");
    EXPECT_EQ(Number(result.sheet, 1, 4), 3);
    EXPECT_EQ(Text(result.sheet, 2, 0), "纸");
    EXPECT_EQ(Number(result.sheet, 2, 2), 2);
    EXPECT_TRUE(IsEmpty(result.sheet, 2, 3));
    EXPECT_TRUE(IsEmpty(result.sheet, 2, 4));
}

TEST(ExcelExport, PageColumnsComeFromTheInvoice)
{
    // The face field holds the code 101, but the column has to show the readable invoiceTypeText.
    // The other values are set on the record, where no face field exists for them.
    InvoiceInfo attachment = Invoice(101, {{"invoiceType", "101"}});
    attachment.invoiceTypeText = QStringLiteral("附件");
    attachment.annexTexts[AnnexText::annexTypeText] = QStringLiteral("合同");
    attachment.inputType = 2;
    attachment.invoiceTexts[InvoiceText::createTime] = QStringLiteral("2024-03-01 10:00:00");
    attachment.operatorName = QStringLiteral("王五");
    attachment.annexTexts[AnnexText::orgName] = QStringLiteral("甲公司");
    const ExportJob job = Job({attachment}, {Column("invoiceType", "类型"), Column("annexType", "附件类型"), Column("inputType", "来源"),
                                             Column("createTime", "创建时间"), Column("operator", "审核人"), Column("orgName", "公司")});
    const Result result = Export(job, Path(QStringLiteral("page.xlsx")));
    ASSERT_TRUE(result.read);
    // The input type reads as the first two characters of its name, never as its code.
    const QStringList expected{"附件", "合同", "报销", "2024-03-01 10:00:00", "王五", "甲公司"};
    for (int column = 0; column < expected.size(); ++column)
        EXPECT_EQ(Text(result.sheet, 1, column), expected[column]) << column;
}

// For exports that start from a bill and ask the company service for names. The answers come from
// a server run inside the test, so no real service is needed and each test decides what the
// company list says.
class NavigatorExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(server.start(&error)) << error;
        // The address is known only once the server has started. The variable belongs to the whole
        // process, so TearDown removes it again; otherwise later tests would call a server that is
        // gone.
        qputenv("TALVORIUM_SERVICE_URL", QByteArray::fromStdString(server.baseUrl()));
    }
    void TearDown() override { qunsetenv("TALVORIUM_SERVICE_URL"); }

    // The bill is numbered 5, the number the tests pass to CopyBill; one meant not to match gets
    // another number afterwards. The create time is filled in on purpose, to show that the
    // createTime column does not take it from the bill.
    static ReimbBillInfo Bill(int orgId, int state)
    {
        ReimbBillInfo bill;
        bill.bid = 5;
        bill.orgId = orgId;
        bill.reimbursementStateCode = state;
        bill.operatorName = QStringLiteral("审核人");
        bill.userName = QStringLiteral("李四");
        bill.billName = QStringLiteral("差旅报销");
        bill.department = QStringLiteral("财务部");
        bill.billTime = QStringLiteral("2024-01-02");
        bill.createTime = QStringLiteral("2024-01-01");
        return bill;
    }

    standin::StandinServer server;
    testsupport::ScopedNetworkState network{true};
};

TEST_F(NavigatorExport, BillColumnsAndCompanyByEachNavigatorsTieBreak)
{
    // Company 7 is listed twice under different names, so the name in the sheet reveals whether
    // the first or the last entry was taken.
    const std::string companies = R"({"code":0,"msg":"成功","data":[{"orgId":7,"orgName":"甲公司"},{"orgId":8,"orgName":"丙公司"},{"orgId":7,"orgName":"乙公司"}]})";
    struct Case {
        ExportSource source;
        std::vector<ReimbBillInfo> bills;
        bool byGoods;
        QStringList expected;  // orgName, inputType, operator, createTime, billName, userName
    };
    // The bill numbered 6 must not be chosen for bill 5, wherever it stands in the list.
    ReimbBillInfo other = Bill(8, 4);
    other.bid = 6;
    // Two bills numbered 5 and two companies numbered 7 make the choices visible. The employee
    // navigator takes the first of both: bill 7, then 甲公司. The review navigator takes the last:
    // bill 8 and 丙公司, and in the third case 乙公司 for company 7. The reviewer is named at state 4
    // but not at state 2. With no bill 5 at all, only the input type 报销 is left.
    const std::vector<Case> cases{
        {ExportSource::EmployeeNavigator, {Bill(7, 4), Bill(8, 4), other}, false, {"甲公司", "报销", "审核人", "", "差旅报销", "李四"}},
        {ExportSource::ReviewNavigator, {Bill(7, 4), Bill(8, 2), other}, true, {"丙公司", "报销", "", "", "差旅报销", "李四"}},
        {ExportSource::ReviewNavigator, {Bill(7, 2)}, false, {"乙公司", "报销", "", "", "差旅报销", "李四"}},
        {ExportSource::EmployeeNavigator, {other}, true, {"", "报销", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        server.setAnswer("/agent/org/getOrgs", standin::ScriptedAnswer::Json(companies));
        ExportJob job = Job({Invoice(10, {}), Invoice(20, {})},
                            {Column("orgName", "公司"), Column("inputType", "来源"), Column("operator", "审核人"), Column("createTime", "时间"),
                             Column("billName", "报销单"), Column("userName", "报销人")},
                            c.byGoods);
        // CopyBill gives the job the source, the bills and the number of the bill wanted. It has
        // to come before the export, which works from the job alone.
        job.CopyBill(c.source, c.bills, 5);
        job.m_nUserId = 42;
        const Result result = Export(job, Path(QStringLiteral("navigator.xlsx")));
        ASSERT_TRUE(result.read);
        // Both invoices belong to the same bill, so both rows must show the same values, whatever
        // the invoice type.
        for (int row = 1; row <= 2; ++row)
            for (int column = 0; column < c.expected.size(); ++column)
                EXPECT_EQ(Text(result.sheet, row, column), c.expected[column]) << row << "," << column;
        EXPECT_TRUE(result.failures.isEmpty());
    }
    // One request for each export: two invoices in a job do not ask twice, and the export that
    // finds no bill still asks once.
    EXPECT_EQ(server.requestsFor("/agent/org/getOrgs").size(), cases.size());
}

TEST_F(NavigatorExport, FailedCompanyListIsReportedAndLeavesNamesEmpty)
{
    // The request itself gets through, and the refusal is in the answer's code, 3 instead of 0.
    // Its message is what the failure list has to repeat.
    server.setAnswer("/agent/org/getOrgs", standin::ScriptedAnswer::Json(R"({"code":3,"msg":"查询失败"})"));
    ExportJob job = Job({Invoice(10, {{"invoiceNumber", "1"}})}, {Column("orgName", "公司"), Column("invoiceNumber", "号码")});
    job.CopyBill(ExportSource::EmployeeNavigator, {Bill(7, 4)}, 5);
    const Result result = Export(job, Path(QStringLiteral("noorgs.xlsx")));
    EXPECT_EQ(result.outcome, JobOutcome::Completed);
    ASSERT_TRUE(result.read);
    // A missing company list costs only the names. The invoice row and its number are still
    // written and the outcome stays completed.
    EXPECT_TRUE(IsEmpty(result.sheet, 1, 0));
    EXPECT_EQ(Text(result.sheet, 1, 1), "1");
    EXPECT_EQ(result.failures, QStringList{"公司列表: 查询失败"});
}

TEST(ExcelExport, OverlongTextsAreCutAndRowsPastTheLimitDropped)
{
    const QString longText = QString(40000, QLatin1Char('x'));
    // 40000 characters are cut to the 32767 a cell can hold. The cut is reported with the position
    // of the invoice and the caption of the column, so the user can find the value.
    Result result = Export(Job({Invoice(10, {{"remark", longText}})}, {Column("remark", "备注")}), Path(QStringLiteral("long.xlsx")));
    ASSERT_TRUE(result.read);
    EXPECT_EQ(Text(result.sheet, 1, 0), longText.left(32767));
    ASSERT_EQ(result.failures.size(), 1);
    EXPECT_TRUE(result.failures[0].startsWith(QStringLiteral("第 1 张: 「备注」列的文本超过 32767 个字符, 已截断"))) << result.failures[0].toStdString();

    // 65,536 goods lines after the header fill a legacy sheet and one more.
    QStringList lines;
    // The amount of each line is its index, so the value in the last row shows exactly where
    // writing stopped.
    for (int i = 0; i < 65536; ++i)
        lines << QStringLiteral("amount:%1").arg(i);
    // Named by the number its list row shows.
    InvoiceInfo big = Invoice(10, {{"invoiceLists", lines.join(QStringLiteral("&&"))}, {"invoiceNumber", QStringLiteral("77")}});
    result = Export(Job({big}, {Column("amount", "金额")}, true), Path(QStringLiteral("big.xls")));
    EXPECT_EQ(result.outcome, JobOutcome::Completed);
    ASSERT_TRUE(result.read);
    // An .xls sheet has 65536 rows. The header takes row 0 and the lines with the amounts 0 to
    // 65534 take rows 1 to 65535, which leaves no room for the amount 65535. It is dropped with a
    // single report, and the export still counts as completed.
    EXPECT_EQ(result.sheet.lastRow(), 65535);
    EXPECT_EQ(Number(result.sheet, 65535, 0), 65534);
    EXPECT_EQ(result.failures, QStringList{"第 1 张 (77): 超出工作表的行数上限 65536 行, 未写入"});
}

TEST(ExcelExport, AmountsReadBackAsTheListShowsThem)
{
    // Two-decimal amounts, most of which the sheet stores with 16 digits (8896.690000000001), and
    // the largest double, whose 16 digits (1.797693134862316E+308) no double holds.
    const QStringList amounts = {u"8896.69"_qs, u"9.2"_qs, u"0.07"_qs, u"1234567.1"_qs, u"100.01"_qs, u"99999999.99"_qs,
                                 u"0.3"_qs, u"1.7976931348623157e308"_qs};
    // One invoice for each amount, in the same order, so amounts[i] stands in row i + 1 under the
    // header.
    std::vector<InvoiceInfo> invoices;
    for (const QString& amount : amounts)
        invoices.push_back(Invoice(10, {{"invoiceNumber", u"1"_qs}, {"totalAmount", amount}}));
    const ExportJob job = Job(invoices, {Column("totalAmount", "金额"), Column("invoiceNumber", "号码")});
    for (const QString& name : {u"amounts.xlsx"_qs, u"amounts.xls"_qs}) {
        const QString path = Path(name);
        const Result result = Export(job, path);
        EXPECT_EQ(result.outcome, JobOutcome::Completed) << name.toStdString();
        EXPECT_TRUE(result.failures.isEmpty()) << result.failures.join(u'\n').toStdString();
        ASSERT_TRUE(result.read) << name.toStdString();
        const bool isXlsx = name.endsWith(u"x"_qs);
        // The stored text of a cell can be looked at only in .xlsx. For .xls the layout stays
        // empty and is not used below.
        const auto layout = isXlsx ? testsupport::XlsxSheetLayout::Read(path) : testsupport::XlsxSheetLayout{};
        for (int i = 0; i < amounts.size(); ++i) {
            const SpreadsheetCell& cell = result.sheet.cell(i + 1, 0);
            // As the Excel import takes a cell: a number as its shortest text, a text as it is.
            const QString imported = cell.kind == CellKind::Number ? platform::ShortestFixedNotationText(cell.number) : cell.text;
            // The last amount is apart from the others: it is the largest double, and rounding it
            // to 16 digits goes up, past what a double can hold.
            if (i + 1 < amounts.size()) {
                EXPECT_EQ(imported, amounts[i]) << name.toStdString();
                if (isXlsx) {
                    // Sheet rows count from 0 here but from 1 in cell references, and the header
                    // comes first, so the first amount, i = 0, is stored in A2. The stored text
                    // may have more digits than the amount; what counts is that it reads back as
                    // the same double.
                    EXPECT_EQ(layout.storedValues.value(u"A%1"_qs.arg(i + 2)).toDouble(), amounts[i].toDouble()) << i;
                }
            } else if (isXlsx) {
                // Stored as a number in .xlsx the value would overflow on reading, so it is kept
                // as text, digit for digit.
                EXPECT_EQ(cell.kind, CellKind::Text);
                EXPECT_EQ(imported, amounts[i]);
            } else {
                EXPECT_EQ(cell.number, amounts[i].toDouble());  // .xls keeps the double itself
            }
        }
    }
}

TEST(ExcelExport, EveryKindCarriesTheDateAndAmountsTheListShowsInCents)
{
    // The record's texts are what the management list shows; some kinds have no face field for
    // the date (a quota invoice) or the net amount (tickets, used cars, rolls).
    struct Kind {
        // The two flags say whether the face of the invoice also holds the date or the net amount.
        // Where a flag is false, the sheet can get the value only from the record's texts.
        int type;
        const char* date;    // as the record holds it
        const char* amount;  // net, as the record holds it
        const char* gross;
        bool faceDate;
        bool faceAmount;
    };
    // The cases differ in what the face lacks. Type 23 has neither field, type 10 has both, and
    // type 20 writes its values with 年, 月, 日 and 元, which must not reach the sheet. In type 25 the
    // net amount 0.07 is far from the gross 1234567.1, so taking one for the other shows at once.
    const Kind kinds[] = {
        {10, "2026-10-16", "65.96", "74.53", true, true},
        {11, "2026-10-17", "619.19", "619.19", true, false},
        {15, "2026-10-18", "96.51", "96.51", true, false},
        {20, "2026年10月19日", "997.44元", "997.44", true, false},
        {23, "2026-10-16", "8896.69", "8896.69", false, false},
        {25, "2026-10-20", "0.07", "1234567.1", true, false},
    };
    std::vector<InvoiceInfo> invoices;
    for (const Kind& kind : kinds) {
        InvoiceInfo invoice = Invoice(kind.type, {{"invoiceNumber", QString::number(kind.type)},
                                                  {"amountTax", QString::fromUtf8(kind.gross)},
                                                  {"invoiceLists", Line({{"commodityName", "服务"}, {"amount", QString::fromUtf8(kind.gross)}})}});
        // A throwaway invoice of type 0 is used just to build one more field, which is then added
        // to the real invoice. Its type plays no part.
        if (kind.faceDate)
            invoice.val.push_back(Invoice(0, {{"billingDate", QString::fromUtf8(kind.date)}}).val.front());
        if (kind.faceAmount)
            invoice.val.push_back(Invoice(0, {{"totalAmount", QString::fromUtf8(kind.amount)}}).val.front());
        // The record's texts are set for all kinds, also where the face holds the value, so that
        // each row has a listed value to be compared with.
        invoice.invoiceTexts[InvoiceText::billingDate] = QString::fromUtf8(kind.date);
        invoice.invoiceTexts[InvoiceText::totalAmount] = QString::fromUtf8(kind.amount);
        invoice.invoiceTexts[InvoiceText::amountTax] = QString::fromUtf8(kind.gross);
        invoices.push_back(invoice);
    }
    // At most two decimals and no exponent. A stored 8896.690000000001 fails here although it
    // would be displayed correctly.
    const QRegularExpression cents(QStringLiteral("^-?[0-9]+(\\.[0-9]{1,2})?$"));
    for (const bool byGoods : {false, true}) {
        SCOPED_TRACE(byGoods ? "goods template" : "all kinds template");
        std::vector<InvFieldInfo> columns = {Column("invoiceNumber", "号码"), Column("billingDate", "开票日期"),
                                             Column("totalAmount", "合计金额"), Column("amountTax", "价税合计")};
        if (byGoods)
            columns.push_back(Column("amount", "金额"));
        const QString path = Path(QStringLiteral("kinds.xlsx"));
        // The default type list of Job covers only some of these kinds, so the list is given in
        // full.
        const Result result = Export(Job(invoices, columns, byGoods, u"1,10,11,15,20,23,25"_qs), path);
        ASSERT_TRUE(result.read);
        EXPECT_TRUE(result.failures.isEmpty()) << result.failures.join(u'\n').toStdString();
        const auto layout = testsupport::XlsxSheetLayout::Read(path);
        ASSERT_TRUE(layout.error.isEmpty()) << layout.error.toStdString();
        // Each invoice has exactly one goods line, so both templates give one row per invoice and
        // the same row numbers serve for both.
        ASSERT_EQ(result.sheet.lastRow(), int(std::size(kinds)));
        for (int i = 0; i < int(std::size(kinds)); ++i) {
            const Kind& kind = kinds[i];
            SCOPED_TRACE(kind.type);
            const int row = i + 1;
            // Brings the date into the form of the list: 2026年10月19日 becomes 2026-10-19. Dates
            // already written with hyphens pass through unchanged.
            const QString listedDate = QString::fromUtf8(kind.date).replace(u"年"_qs, u"-"_qs).replace(u"月"_qs, u"-"_qs).remove(u"日"_qs);
            EXPECT_EQ(Text(result.sheet, row, 1), listedDate);
            const QString listedAmount = QString::fromUtf8(kind.amount).remove(u"元"_qs);
            // References count rows from 1, so the first invoice in row 1 is looked up in C2 for
            // the net amount and D2 for the gross.
            const std::pair<QString, QString> money[] = {{u"C%1"_qs.arg(row + 1), listedAmount},
                                                         {u"D%1"_qs.arg(row + 1), QString::fromUtf8(kind.gross)}};
            for (const auto& [reference, listed] : money) {
                const QString stored = layout.storedValues.value(reference);
                EXPECT_TRUE(cents.match(stored).hasMatch()) << reference.toStdString() << " holds " << stored.toStdString();
                // Compared with two decimals, because the stored text may leave out a final zero:
                // 1234567.1 and 1234567.10 are the same amount.
                EXPECT_EQ(QString::number(stored.toDouble(), 'f', 2), QString::number(listed.toDouble(), 'f', 2)) << reference.toStdString();
            }
            if (byGoods) {
                // Column E exists only in the goods template, where the line's own amount is added
                // as the fifth column.
                const QString stored = layout.storedValues.value(u"E%1"_qs.arg(row + 1));
                EXPECT_TRUE(cents.match(stored).hasMatch()) << "goods amount holds " << stored.toStdString();
            }
        }
    }
}

TEST(ExcelExport, ALinkAtTheTargetIsReplacedNotFollowed)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("excel-link"));
    const QString elsewhere = folder + u"/elsewhere.xlsx"_qs;
    {
        // Gives the linked file known content. The block closes the file, so the bytes are on disk
        // before the export runs.
        QFile file(elsewhere);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    const QString target = folder + u"/导出.xlsx"_qs;
    ASSERT_TRUE(QFile::link(elsewhere, target));
    const Result result = Export(Job({Invoice(10, {{"invoiceNumber", u"7"_qs}})}, {Column("invoiceNumber", "号码")}), target);
    EXPECT_EQ(result.outcome, JobOutcome::Completed);
    ASSERT_TRUE(result.read);
    EXPECT_EQ(Text(result.sheet, 1, 0), u"7"_qs);
    // Checking the target alone would not be enough, since reading through a link also finds the
    // new workbook. The target must be a plain file, and the file it pointed to must still hold
    // its old bytes.
    EXPECT_FALSE(QFileInfo(target).isSymLink());
    QFile file(elsewhere);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("keep"));
}

TEST(ExcelExport, UnwritableTargetIsReportedAndNothingOpened)
{
    ExportJob job = Job({Invoice(10, {})}, {Column("invoiceNumber", "号码")});
    job.m_bOpenAfterExport = true;
    // The folder missing is never created, so the workbook cannot be written there. Opening is
    // switched on to show that a failed export does not open anything.
    const QString path = Path(QStringLiteral("missing/a.xlsx"));
    const Result result = Export(job, path);
    // A failed write stops the job with one message box. Only the start of its text is compared,
    // as the rest gives the reason.
    EXPECT_EQ(result.outcome, JobOutcome::Stopped);
    ASSERT_EQ(result.boxes.size(), 1);
    EXPECT_TRUE(result.boxes[0].startsWith(QStringLiteral("导出文件写入失败: "))) << result.boxes[0].toStdString();
    EXPECT_TRUE(result.opened.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}

// Long enough to be caught in the middle, short enough to fit: 38 * 20000 lines plus the 2 short
// invoices make 760002 rows, below the 1048576 of an .xlsx sheet. Larger values could run into the
// row limit, and the test would no longer show what the cancel did.
constexpr int kLongInvoiceLines = 20000;
constexpr int kLongInvoices = 38;

// Clicks the dialog's cancel button once it reports at least the given count of handled invoices
// ("已处理 N 张,共有 M 张"; the dialog shows the count it holds at each of its ticks).
void CancelOnceHandled(CDlgProgress& dialog, int handled)
{
    // The timer belongs to the dialog and runs in its event loop, on the same thread as the labels
    // it reads and the button it clicks.
    auto* poll = new QTimer(&dialog);
    QObject::connect(poll, &QTimer::timeout, &dialog, [poll, &dialog, handled] {
        static const QRegularExpression count(QStringLiteral("^已处理 (\\d+) 张,共有 \\d+ 张$"));
        // The count is searched for in all labels by its wording, so the test does not depend on
        // which label shows it. A change of that wording would leave the cancel unclicked.
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            const QRegularExpressionMatch shown = count.match(label->text());
            if (shown.hasMatch() && shown.captured(1).toInt() >= handled) {
                // Stopped before the click, so that a further tick cannot click a second time. The
                // click goes to the first button found in the dialog.
                poll->stop();
                QTest::mouseClick(dialog.findChild<QPushButton*>(), Qt::LeftButton);
                return;
            }
        }
    });
    poll->start(2);
}

TEST(ExcelExport, CancelKeepsTheInvoicesHandledAndStopsOnlyItsOwnRun)
{
    // Two short invoices, then many long ones: the cancel, clicked once the dialog shows two or
    // more handled, lands while one of the long ones is written, however busy the machine (the whole
    // run would take many times what a click takes to arrive).
    QStringList lines;
    for (int i = 0; i < kLongInvoiceLines; ++i)
        lines << QStringLiteral("commodityName:货物%1&0_0&amount:%1").arg(i);
    const QString longGoods = lines.join(QStringLiteral("&&"));
    std::vector<InvoiceInfo> invoices;
    for (int i = 1; i <= 2 + kLongInvoices; ++i)
        invoices.push_back(Invoice(10, {{"invoiceNumber", QString::number(i)}, {"invoiceLists", i <= 2 ? QStringLiteral("amount:1") : longGoods}}));
    ExportJob job = Job(invoices, {Column("invoiceNumber", "号码"), Column("amount", "金额")}, true);
    job.m_bOpenAfterExport = true;
    const QString path = Path(QStringLiteral("cancel.xlsx"));
    ExportWindow window;
    // The helper must not accept the dialog here: the run has to end through the cancel alone for
    // the outcome to be Stopped.
    Result result = Export(job, path, window, DialogEnd::ByItself, [](CDlgProgress& dialog) { CancelOnceHandled(dialog, 2); });
    EXPECT_EQ(result.outcome, JobOutcome::Stopped);
    ASSERT_TRUE(result.read);
    // Every invoice handled before the cancel is in the workbook whole, the last one the one
    // being written when it came; none after it.
    const int longWritten = (result.sheet.lastRow() - 2) / kLongInvoiceLines;
    // The short invoices take rows 1 and 2, and each long one 20000 more. With a last row of
    // 60002, three long ones were written and nothing is left over; an invoice broken off halfway
    // would leave a remainder and fail here.
    EXPECT_EQ(result.sheet.lastRow(), 2 + longWritten * kLongInvoiceLines) << "an invoice was cut";
    EXPECT_GE(longWritten, 1);
    EXPECT_LT(longWritten, kLongInvoices) << "the cancel did not stop the run";
    EXPECT_EQ(Text(result.sheet, 1, 0), "1");
    EXPECT_EQ(Text(result.sheet, 2, 0), "2");
    // The last row must carry the number of the last whole invoice: after three long ones that is
    // invoice 5.
    EXPECT_EQ(Text(result.sheet, result.sheet.lastRow(), 0), QString::number(2 + longWritten));
    EXPECT_EQ(result.opened, QStringList{path});  // a cancelled export is saved and opened too

    // The window's next export runs to its end: the earlier cancel does not reach it.
    job.m_vecExportInvoices.resize(2);
    // Same window, same runner and same path, but only the two short invoices. Two rows after the
    // header also show that the larger workbook of the cancelled run was replaced and not added
    // to.
    result = Export(job, path, window, DialogEnd::ByItself);
    EXPECT_EQ(result.outcome, JobOutcome::Completed);
    EXPECT_EQ(result.sheet.lastRow(), 2);
}

}  // namespace
