// The Excel road of the purchase page: reading and checking import workbooks in both formats,
// the invoice type by code, the dialog's buttons, and the failed-rows workbook.

#include "foundation/CCommonTool.h"
#include "invoicecapture/CDlgBillInput_ExcelInput.h"
#include "invoicecapture/ExcelImportLayout.h"
#include "invoicecapture/ExportFailedRows.h"
#include "platform/Clock.h"
#include "platform/CellAsWritten.h"
#include "platform/SpreadsheetReadFailure.h"
#include "platform/SpreadsheetReader.h"
#include "platform/SpreadsheetShownValue.h"
#include "platform/SpreadsheetWriter.h"
#include "support/ColumnsShowTexts.h"
#include "support/HandMadeXlsx.h"
#include "support/LibreOfficeConvert.h"
#include "support/OpenpyxlCells.h"
#include "support/ScopedResponders.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"
#include "support/Waits.h"
#include "support/WorkbookFile.h"

#include <QDir>
#include <QFont>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QVariant>
#include <gtest/gtest.h>

using platform::SpreadsheetFormat;

namespace {

const QString kRequired = QStringLiteral("发票代码、发票号码、开票日期 为必填项");
const QString kBadCode = QStringLiteral("[发票代码] 格式不正确！");
const QString kBadNumber = QStringLiteral("[发票号码] 格式不正确！");
const QString kBadDate = QStringLiteral("[开票日期] 格式不正确！");
const QString kBadCheckCode = QStringLiteral("[校验码] 应由6位数字组成！");
const QString kNoAmount = QStringLiteral("[金额] 增值税专用发票必须填写金额（不含税）");

const QString kTypeOneCode = QStringLiteral("1100201130");     // 10 digits, year 20, digit 7 is 1
const QString kTypeTenCode = QStringLiteral("044002000011");   // 12 digits from 0, year 20, ends in 11

struct SheetCell {
    int row;      // from 0
    int column;   // from 0
    QVariant value;  // QString → text cell, double → number cell
    quint16 format = 0;
};

enum class Maker { Xls, Xlsx, HandMadeXlsx };

QString MakerName(Maker maker)
{
    switch (maker) {
    case Maker::Xls: return QStringLiteral("xls");
    case Maker::Xlsx: return QStringLiteral("xlsx");
    default: return QStringLiteral("handmade");
    }
}

// The note row and the headings the template starts with, from the given row on.
std::vector<SheetCell> TemplateTop(int firstRow = 0)
{
    std::vector<SheetCell> cells = {{firstRow, 0, ExcelImportLayout::NoteText()}};
    const QStringList headings = ExcelImportLayout::ImportHeadings();
    for (int column = 0; column < headings.size(); ++column)
        cells.push_back({firstRow + 1, column, headings[column]});
    return cells;
}

// One data row from texts; an empty text leaves the cell out.
void AddRow(std::vector<SheetCell>& cells, int row, const QStringList& texts)
{
    for (int column = 0; column < texts.size(); ++column)
        if (!texts[column].isEmpty())
            cells.push_back({row, column, texts[column]});
}

QString WriteWorkbook(Maker maker, const std::vector<SheetCell>& cells, const QString& name)
{
    const QString folder = testsupport::FreshFolder(name + MakerName(maker));
    if (maker == Maker::HandMadeXlsx) {
        // Inline strings, cells in row order, no dimension.
        std::map<int, QByteArray> rows;
        for (const SheetCell& cell : cells) {
            const QByteArray reference = QByteArray(1, char('A' + cell.column)) + QByteArray::number(cell.row + 1);
            rows[cell.row] += cell.value.typeId() == QMetaType::QString
                                  ? testsupport::InlineCell(reference.constData(), cell.value.toString())
                                  : "<c r=\"" + reference + "\"><v>" + QByteArray::number(cell.value.toDouble(), 'g', 17) + "</v></c>";
        }
        QByteArray sheetData;
        for (const auto& [row, data] : rows)
            sheetData += "<row r=\"" + QByteArray::number(row + 1) + "\">" + data + "</row>";
        const QString path = folder + "/import.XLSX";
        EXPECT_TRUE(testsupport::HandMadeXlsx::WithSheetData(sheetData).write(path));
        return path;
    }
    platform::SpreadsheetWriter writer(maker == Maker::Xls ? SpreadsheetFormat::Xls : SpreadsheetFormat::Xlsx);
    EXPECT_TRUE(writer.addSheet(QStringLiteral("Sheet1")));
    for (const SheetCell& cell : cells) {
        const bool written = cell.value.typeId() == QMetaType::QString
                                 ? writer.writeText(cell.row, cell.column, cell.value.toString())
                                 : writer.writeNumber(cell.row, cell.column, cell.value.toDouble(), cell.format);
        EXPECT_TRUE(written) << writer.errorString().toStdString();
    }
    const QString path = folder + (maker == Maker::Xls ? "/import.xls" : "/import.xlsx");
    EXPECT_TRUE(testsupport::SaveWorkbook(writer, path)) << writer.errorString().toStdString();
    return path;
}

QStringList Reasons(const std::vector<InvoiceRowInfo>& rows)
{
    QStringList reasons;
    for (const InvoiceRowInfo& row : rows)
        reasons << row.errorInfo;
    return reasons;
}

QStringList Codes(const std::vector<InvoiceRowInfo>& rows)
{
    QStringList codes;
    for (const InvoiceRowInfo& row : rows)
        codes << row.invoiceCode;
    return codes;
}

class ExcelImport : public ::testing::TestWithParam<Maker> {
protected:
    // Year digits of the codes above stay valid whatever year the tests run in.
    platform::TestClock clock{QDateTime(QDate(2024, 6, 1), QTime(9, 0))};
};

}  // namespace

TEST_P(ExcelImport, DataRowsStartTwoBelowTheFirstUsedRowAndEmptyRowsArePassedOver)
{
    // The sheet starts in row 2 (row 1 unused): note in 2, headings in 3, data from 4.
    std::vector<SheetCell> cells = TemplateTop(1);
    AddRow(cells, 3, {kTypeOneCode, "12345678", "2020-01-01", "100.00"});
    AddRow(cells, 6, {kTypeTenCode, "87654321", "2021-02-03", "", "123456"});
    CDlgBillInput_ExcelInput dialog;
    ASSERT_EQ(dialog.ReadExcelFile(WriteWorkbook(GetParam(), cells, QStringLiteral("rows"))), 0);
    EXPECT_EQ(Codes(dialog.acceptedRows()), (QStringList{kTypeOneCode, kTypeTenCode}));
    EXPECT_TRUE(dialog.failedRows().empty());
    const InvoiceRowInfo& first = dialog.acceptedRows().front();
    EXPECT_EQ(first.invoiceNumber, QStringLiteral("12345678"));
    EXPECT_EQ(first.billingDate, QStringLiteral("2020-01-01"));
    EXPECT_EQ(first.totalAmount, QStringLiteral("100.00"));
    EXPECT_EQ(dialog.acceptedRows().back().checkCode, QStringLiteral("123456"));
}

TEST_P(ExcelImport, EachCheckInItsOrderAndNumbersAsShortestDecimals)
{
    struct Case { QStringList texts; QString reason; };
    const std::vector<Case> cases = {
        {{"", "", "", "1"}, kRequired},
        {{"abc", "12345678", ""}, kRequired},                          // emptiness first
        {{"123456789", "12345678", "2020-01-01"}, kBadCode},
        {{"12345678901", "x", "y"}, kBadCode},                         // 11 digits; the code before the rest
        {{"1234567890x", "12345678", "2020-01-01"}, kBadCode},
        {{kTypeOneCode, "1234567", "2020-01-01"}, kBadNumber},
        {{kTypeOneCode, "12345678", "2020/01/01"}, kBadDate},
        {{kTypeOneCode, "12345678", "2020 -01-01"}, kBadDate},
        {{" " + kTypeOneCode + "\t", "12345678 ", " 2020-01-01 ", " 1,234.5 "}, QString()},  // blanks around go first
        {{kTypeTenCode, "12345678", "2020-01-01", "1", ""}, kBadCheckCode},
        {{kTypeTenCode, "12345678", "2020-01-01", "1", "12345a"}, kBadCheckCode},
        {{kTypeOneCode, "12345678", "2020-01-01", "5"}, QString()},    // type 1 needs no check code
        {{kTypeOneCode, "12345678", "2020-01-01"}, kNoAmount},         // but its amount
        {{kTypeTenCode, "12345678", "2020-01-01", "", "000123"}, QString()},
    };
    std::vector<SheetCell> cells = TemplateTop();
    for (size_t i = 0; i < cases.size(); ++i)
        AddRow(cells, int(i) + 2, cases[i].texts);
    // Number cells: an amount keeps its fraction, a 12-digit code all its digits, a date shows
    // as one where its format says so (the hand-made workbook has no formats).
    const int numbers = int(cases.size()) + 2;
    cells.push_back({numbers, 0, 144002000011.0});
    cells.push_back({numbers, 1, 12345678.0});
    cells.push_back({numbers, 2, QStringLiteral("2020-01-01")});
    cells.push_back({numbers, 3, 123.45});
    cells.push_back({numbers + 1, 0, kTypeOneCode});
    cells.push_back({numbers + 1, 1, QStringLiteral("12345678")});
    cells.push_back({numbers + 1, 3, 7.0});
    cells.push_back({numbers + 1, 2, 43831.0, quint16(GetParam() == Maker::HandMadeXlsx ? 0 : 14)});

    CDlgBillInput_ExcelInput dialog;
    ASSERT_EQ(dialog.ReadExcelFile(WriteWorkbook(GetParam(), cells, QStringLiteral("checks"))), 0);
    QStringList expectedReasons;
    for (const Case& c : cases)
        if (!c.reason.isEmpty())
            expectedReasons << c.reason;
    const bool formatted = GetParam() != Maker::HandMadeXlsx;
    if (!formatted)  // a bare serial number is no date
        expectedReasons << QStringLiteral("[开票日期]（单元格C%1）是数字43831，不是日期，请填写日期（如2024-03-15）").arg(numbers + 2);
    EXPECT_EQ(Reasons(dialog.failedRows()), expectedReasons);
    ASSERT_EQ(dialog.acceptedRows().size(), formatted ? 5u : 4u);
    const InvoiceRowInfo& numeric = dialog.acceptedRows()[3];
    EXPECT_EQ(numeric.invoiceCode, QStringLiteral("144002000011"));
    EXPECT_EQ(numeric.invoiceNumber, QStringLiteral("12345678"));
    EXPECT_EQ(numeric.totalAmount, QStringLiteral("123.45"));
    EXPECT_EQ(dialog.acceptedRows()[0].invoiceCode, kTypeOneCode);
    EXPECT_EQ(dialog.acceptedRows()[0].billingDate, QStringLiteral("2020-01-01"));
    EXPECT_EQ(dialog.acceptedRows()[0].totalAmount, QStringLiteral("1234.5"));  // a text amount without its separators
    if (formatted)
        EXPECT_EQ(dialog.acceptedRows().back().billingDate, QStringLiteral("2020-01-01"));
    else
        EXPECT_EQ(dialog.failedRows().back().billingDate, QStringLiteral("43831"));
}

INSTANTIATE_TEST_SUITE_P(Workbooks, ExcelImport, ::testing::Values(Maker::Xls, Maker::Xlsx, Maker::HandMadeXlsx),
                         [](const auto& info) { return MakerName(info.param).toStdString(); });

TEST(ExcelImportType, InvoiceTypeByCode)
{
    platform::TestClock clock(QDateTime(QDate(2024, 6, 1), QTime(9, 0)));
    struct Case { const char* code; int type; };
    const std::vector<Case> cases = {
        {"1100240130", 1}, {"1100240530", 1}, {"1100240630", 4}, {"1100240330", 4}, {"1100240730", 2},
        {"1100240230", 2}, {"1100240830", -1}, {"1100240030", -1}, {"1100250130", -1}, {"1100000130", -1},  // years 25 and 00
        {"044002400011", 10}, {"044002400004", 4}, {"044002400005", 4}, {"044002400006", 11}, {"044002400007", 11},
        {"044002400012", 14}, {"044002400017", 15}, {"044002400099", -1}, {"044002500011", -1}, {"044000000011", -1},
        {"144002420011", 3}, {"144002410011", -1}, {"144002520011", -1},
        {"", -1}, {"123456789", -1}, {"11002411301", -1}, {"11002411３0", -1}, {"1100 41130", -1}, {"-100241130", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDlgBillInput_ExcelInput::GetInvoiceTypeByCode(QString::fromUtf8(c.code)), c.type) << c.code;
    clock.set(QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
    EXPECT_EQ(CDlgBillInput_ExcelInput::GetInvoiceTypeByCode(QStringLiteral("1100250130")), 1);
}

TEST(ExcelImportDialog, ImportStopsAtAFileThatIsNoWorkbookKeepingEarlierRows)
{
    testsupport::ScopedFilePicker picker;
    testsupport::ScopedMessageResponder boxes;
    std::vector<SheetCell> cells = TemplateTop();
    AddRow(cells, 2, {kTypeOneCode, "12345678", "2020-01-01", "1"});
    AddRow(cells, 3, {kTypeOneCode, "1", "2020-01-01", "1"});
    const QString good = WriteWorkbook(Maker::Xlsx, cells, QStringLiteral("first"));
    const QString bad = testsupport::FreshFolder(QStringLiteral("second")) + "/notes.xls";
    {
        QFile file(bad);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("just text");
    }
    const QString never = WriteWorkbook(Maker::Xls, cells, QStringLiteral("third"));

    CDlgBillInput_ExcelInput dialog;
    picker.queueOpen({good, bad, never});
    dialog.OnBnClickedImportTemplate();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("打开excel文件失败！请重试！\n文件“%1”不是表格工作簿，请选择用表格软件保存的工作簿。")
                                             .arg(QDir::toNativeSeparators(bad))});
    EXPECT_EQ(boxes.requests().front().flags & platform::MsgIconMask, platform::MsgIconError);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.acceptedRows().size(), 1u);
    EXPECT_EQ(dialog.failedRows().size(), 1u);
    ASSERT_EQ(picker.openRequests().size(), 1u);
    EXPECT_TRUE(picker.openRequests().front().multiple);

    // A cancelled choice empties the lists and leaves the dialog open; a good set ends it.
    dialog.OnBnClickedImportTemplate();
    EXPECT_TRUE(dialog.acceptedRows().empty());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    picker.queueOpen({good, never});
    dialog.OnBnClickedImportTemplate();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.acceptedRows().size(), 2u);
    EXPECT_EQ(dialog.failedRows().size(), 2u);
    EXPECT_EQ(boxes.count(), 1);
}

namespace {

std::vector<InvoiceRowInfo> FailedRowsSample()
{
    InvoiceRowInfo first;
    first.invoiceCode = kTypeTenCode;
    first.invoiceNumber = QStringLiteral("12345678");
    first.billingDate = QStringLiteral("2020-01-01");
    first.totalAmount = QStringLiteral("123.45");
    first.errorInfo = kBadCheckCode;
    InvoiceRowInfo second;
    second.invoiceCode = QStringLiteral("办公用品 <&>");
    second.errorInfo = QStringLiteral("发票查验失败：不一致");
    return {first, second};
}

QStringList RowTexts(const platform::SpreadsheetSheet& sheet, int row, int columns)
{
    QStringList texts;
    for (int column = 0; column < columns; ++column)
        texts << testsupport::TypedText(sheet.cell(row, column));
    return texts;
}

}  // namespace

// An Excel 95 workbook (Gnumeric's, which LibreOffice opens) is named as such, with the formats
// to save it in.
TEST(ExcelImportDialog, AnExcel95WorkbookIsNamedWithTheFormatsToSaveItIn)
{
    testsupport::ScopedFilePicker picker;
    testsupport::ScopedMessageResponder boxes;
    const QString path = testpaths::SourceDir() + QStringLiteral("/tests/data/workbooks/gnumeric-excel95-invoices.xls");
    CDlgBillInput_ExcelInput dialog;
    picker.queueOpen({path});
    dialog.OnBnClickedImportTemplate();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("打开excel文件失败！请重试！\n文件“%1”是Excel\u00A095或更早版本的工作簿，本程序不能读取，"
                                                        "请用表格软件打开后另存为Excel\u00A097-2003工作簿（.xls）或Excel工作簿（.xlsx）再导入。")
                                             .arg(QDir::toNativeSeparators(path))});
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.acceptedRows().empty());
    EXPECT_TRUE(dialog.failedRows().empty());
}

TEST(FailedRowsWorkbook, XlsUnderAnyNameAndXlsxUnderItsOwn)
{
    testsupport::ScopedMessageResponder boxes;
    const QString folder = testsupport::FreshFolder(QStringLiteral("failed"));
    const auto rows = FailedRowsSample();
    for (const QString& name : {QStringLiteral("错误数据.xls"), QStringLiteral("failed.txt"), QStringLiteral("failed.XLSX")}) {
        const QString path = folder + u'/' + name;
        ASSERT_EQ(ExportFailedRows(rows, path), 0) << name.toStdString();
        platform::SpreadsheetReader reader;
        ASSERT_TRUE(reader.load(path, platform::SpreadsheetFormatForPath(path))) << reader.errorString().toStdString();
        const auto& sheet = reader.sheet();
        EXPECT_EQ(sheet.name, QStringLiteral("错误数据"));
        EXPECT_EQ(sheet.cell(0, 0).text, ExcelImportLayout::NoteText());
        EXPECT_TRUE(sheet.cell(0, 0).text.contains(QStringLiteral("。\t\t\t\t\t\t\t  2.")));
        EXPECT_EQ(RowTexts(sheet, 1, 6), ExcelImportLayout::FailedRowHeadings());
        EXPECT_EQ(RowTexts(sheet, 2, 6), (QStringList{kTypeTenCode, "12345678", "2020-01-01", "123.45", "", kBadCheckCode}));
        EXPECT_EQ(sheet.cell(2, 0).kind, platform::CellKind::Text);
        EXPECT_EQ(RowTexts(sheet, 3, 6), (QStringList{"办公用品 <&>", "", "", "", "", "发票查验失败：不一致"}));
        EXPECT_EQ(sheet.lastRow(), 3);
    }
    // A second, independent BIFF reader (xlrd) sees the same workbook. (catdoc's xls2csv is no
    // help here: it drops the byte 0x01 inside UTF-16 text, so "码" (U+7801) and everything after
    // it in the string table come out garbled, whoever wrote the file.)
    QProcess xlrd;
    xlrd.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"), QStringLiteral("import json,sys,xlrd\n"
                                                     "s=xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                                                     "print(json.dumps([s.name]+[s.row_values(r) for r in range(s.nrows)]))"),
                folder + "/错误数据.xls"});
    ASSERT_TRUE(xlrd.waitForFinished(testsupport::kPatientMs));
    const QJsonArray sheet = QJsonDocument::fromJson(xlrd.readAllStandardOutput()).array();
    ASSERT_EQ(sheet.size(), 5) << xlrd.readAllStandardError().toStdString();
    EXPECT_EQ(sheet[0].toString(), QStringLiteral("错误数据"));
    EXPECT_EQ(sheet[1].toArray()[0].toString(), ExcelImportLayout::NoteText());
    EXPECT_EQ(sheet[2].toArray().toVariantList(), QVariant(ExcelImportLayout::FailedRowHeadings()).toList());
    EXPECT_EQ(sheet[3].toArray()[5].toString(), kBadCheckCode);
    EXPECT_EQ(sheet[4].toArray()[0].toString(), QStringLiteral("办公用品 <&>"));
    EXPECT_EQ(boxes.count(), 0);
}

TEST(FailedRowsWorkbook, UnwritableTargetIsReported)
{
    testsupport::ScopedMessageResponder boxes;
    const QString folder = testsupport::FreshFolder(QStringLiteral("unwritable"));
    EXPECT_EQ(ExportFailedRows(FailedRowsSample(), folder + "/no/such/folder/x.xls"), -1);
    EXPECT_EQ(ExportFailedRows(FailedRowsSample(), folder), -1);  // a folder
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_TRUE(boxes.texts().front().startsWith(QStringLiteral("导出文件写入失败: "))) << boxes.texts().front().toStdString();
    EXPECT_GT(boxes.texts().front().size(), QStringLiteral("导出文件写入失败: ").size());
    EXPECT_EQ(boxes.requests().front().flags & platform::MsgIconMask, platform::MsgIconError);
}

// Import workbooks three programs wrote (tests/data/workbooks, make-import-cases.py), each with a
// hidden sheet of stale rows first and a title row above the note and headings: every data row
// is taken or failed with a reason naming the cell, and the failed-rows workbook gives each cell
// back as its user wrote it: a formula as a formula, a Boolean as one, a code past exact digits as
// that number. openpyxl and xlwt leave formulas
// without results; Gnumeric computes them and has no such rows.
TEST(ExcelImportWriters, EveryRowIsTakenOrFailedNamingTheCell)
{
    platform::TestClock clock{QDateTime(QDate(2024, 6, 1), QTime(9, 0))};
    testsupport::ScopedMessageResponder boxes;
    const QString uncomputed = QStringLiteral("是没有计算结果的公式：工作簿未保存公式的值，请用Excel、WPS等表格程序打开并保存后重新导入");
    const QString code = QStringLiteral("3100191130");
    const QString day = QStringLiteral("2024-03-15");
    const struct {
        const char* file;
        bool formulasWithoutResults;
    } writers[] = {{"openpyxl-invoices-cases.xlsx", true},
                   {"xlwt-invoices-cases.xls", true},
                   {"gnumeric-invoices-cases.xls", false},
                   {"gnumeric-invoices-cases.xlsx", false}};
    for (const auto& w : writers) {
        CDlgBillInput_ExcelInput dialog;
        ASSERT_EQ(dialog.ReadExcelFile(testpaths::SourceDir() + QStringLiteral("/tests/data/workbooks/") + QLatin1String(w.file)), 0)
            << w.file;
        QList<QStringList> accepted;
        for (const InvoiceRowInfo& row : dialog.acceptedRows())
            accepted << QStringList{row.invoiceCode, row.invoiceNumber, row.billingDate, row.totalAmount, row.checkCode};
        // An amount is the number its cell holds, whatever separators its format shows.
        EXPECT_EQ(accepted, (QList<QStringList>{{code, "10000001", day, "100", ""}, {code, "10000002", day, "1234.5", ""}}))
            << w.file;
        QList<QStringList> failed;
        for (const InvoiceRowInfo& row : dialog.failedRows())
            failed << QStringList{row.invoiceCode, row.invoiceNumber, row.billingDate, row.totalAmount, row.checkCode, row.errorInfo};
        // Gnumeric computes its error from =1/0, which its .xlsx spells out and its .xls keeps as
        // tokens beside the result: the formula goes back. The other workbooks keep the error
        // alone, which goes back as a formula of that error, read as the error again.
        const bool spelledOut = QByteArray(w.file).startsWith("gnumeric-invoices-cases.");
        const QString divided = spelledOut ? QStringLiteral("=1/0") : QStringLiteral("#DIV/0!");
        QList<QStringList> expected{
            {code, "10000003", day, divided, "", "[金额]（单元格D6）是错误值#DIV/0!，请改正后重新导入"},
            {code, "10000004", day, "20", "TRUE", "[校验码后六位]（单元格E7）是逻辑值TRUE，请填写文字、数字或日期"},
            {"31001911301234570", "10000005", day, "10", "", "[发票代码]数字过长，无法准确读取，请将单元格设为文本格式后重新填写"}};
        // A refused formula comes back as written.
        const auto written = [](const char* formula) { return QString::fromUtf8(formula); };
        if (w.formulasWithoutResults) {
            expected << QStringList{code, "10000006", day, written("=100*1.1"), "", "[金额]（单元格D9）" + uncomputed}
                     << QStringList{written("=\"3100\"&\"191130\""), written("=\"1000\"&\"0007\""), written("=\"2024-03-\"&\"15\""),
                                    written("=10*2"), written("=\"\"&\"\""), "[发票代码]（单元格A10）" + uncomputed};
        }
        EXPECT_EQ(failed, expected) << w.file;

        const QString path = testsupport::FreshFolder(QStringLiteral("writers-failed")) + QStringLiteral("/failed.xlsx");
        ASSERT_EQ(ExportFailedRows(dialog.failedRows(), path), 0);
        platform::SpreadsheetReader reader;
        ASSERT_TRUE(reader.load(path)) << reader.errorString().toStdString();
        QList<QStringList> inWorkbook = expected;
        inWorkbook[0][3] = spelledOut ? QStringLiteral("=1/0") : QStringLiteral("=#DIV/0!");
        // The reasons name the cells where the rows now stand, the page those of the user's workbook.
        inWorkbook[0][5].replace(QStringLiteral("D6"), QStringLiteral("D3"));
        inWorkbook[1][5].replace(QStringLiteral("E7"), QStringLiteral("E4"));
        if (w.formulasWithoutResults) {
            inWorkbook[3][5].replace(QStringLiteral("D9"), QStringLiteral("D6"));
            inWorkbook[4][5].replace(QStringLiteral("A10"), QStringLiteral("A7"));
        }
        for (int row = 0; row < inWorkbook.size(); ++row)
            EXPECT_EQ(RowTexts(reader.sheet(), ExcelImportLayout::kRowsBeforeData + row, 6), inWorkbook[row]) << w.file << " row " << row;
        // A code past exact digits goes back as the number it was, refused again for it.
        EXPECT_EQ(reader.sheet().cell(ExcelImportLayout::kRowsBeforeData + 2, 0).kind, platform::CellKind::Number) << w.file;
    }
    EXPECT_EQ(boxes.count(), 0);
}

// The same invoices written by XlsxWriter, which stores 0 for every formula and asks to be
// computed when opened, and computed by LibreOffice and Gnumeric (tests/data/workbooks,
// make-calc-cases.py): amounts by formula are taken only where a program computed them; every
// amount is the number its cell holds whatever currency sign or accounting dash its format shows;
// a text amount that is no number, and a special VAT invoice without its amount, fail. The
// failed-rows workbook gives each refused cell back as written, and imported again takes none.
TEST(ExcelImportWriters, AmountsAreTheNumbersTheCellsHoldAndFormulasCountOnlyWhereComputed)
{
    platform::TestClock clock{QDateTime(QDate(2024, 6, 1), QTime(9, 0))};
    testsupport::ScopedMessageResponder boxes;
    const QString uncomputed = QStringLiteral("是没有计算结果的公式：工作簿未保存公式的值，请用Excel、WPS等表格程序打开并保存后重新导入");
    const QString code = QStringLiteral("3100191130");
    const QString day = QStringLiteral("2024-03-15");
    const QStringList formulas{"=100+10.5", "=1000+200", "=650*2", "=SUM(700,700)", "=1200/2"};
    const QStringList results{"110.5", "1200", "1300", "1400", "600"};
    for (const char* file : {"xlsxwriter-calc-invoices.xlsx", "libreoffice-calc-invoices.xlsx", "libreoffice-calc-invoices.xls",
                             "gnumeric-calc-invoices.xls"}) {
        const bool computed = !QByteArray(file).startsWith("xlsxwriter");
        CDlgBillInput_ExcelInput dialog;
        ASSERT_EQ(dialog.ReadExcelFile(testpaths::SourceDir() + QStringLiteral("/tests/data/workbooks/") + QLatin1String(file)), 0)
            << file;
        QList<QStringList> accepted;
        for (const InvoiceRowInfo& row : dialog.acceptedRows())
            accepted << QStringList{row.invoiceNumber, row.totalAmount};
        QList<QStringList> expectedAccepted;
        QList<QStringList> expectedFailed;
        for (int i = 0; i < 5; ++i) {
            const QString number = QStringLiteral("1000000%1").arg(i + 1);
            if (computed)
                expectedAccepted << QStringList{number, results[i]};
            else
                expectedFailed << QStringList{code, number, day, formulas[i], "", QStringLiteral("[金额]（单元格D%1）").arg(i + 4) + uncomputed};
        }
        expectedAccepted << QStringList{"10000006", "1234.5"} << QStringList{"10000007", "0"};
        expectedFailed << QStringList{code, "10000008", day, "12元", "", "[金额]（单元格D11）“12元”不是数字，请只填写金额的数字"}
                       << QStringList{code, "10000009", day, "", "", "[金额] 增值税专用发票必须填写金额（不含税）"};
        EXPECT_EQ(accepted, expectedAccepted) << file;
        QList<QStringList> failed;
        for (const InvoiceRowInfo& row : dialog.failedRows())
            failed << QStringList{row.invoiceCode, row.invoiceNumber, row.billingDate, row.totalAmount, row.checkCode, row.errorInfo};
        EXPECT_EQ(failed, expectedFailed) << file;

        const QString path = testsupport::FreshFolder(QStringLiteral("calc-failed")) + QStringLiteral("/failed.xls");
        ASSERT_EQ(ExportFailedRows(dialog.failedRows(), path), 0);
        platform::SpreadsheetReader reader;
        ASSERT_TRUE(reader.load(path)) << reader.errorString().toStdString();
        for (int row = 0; row < expectedFailed.size(); ++row) {
            // The reason names the cell where the row now stands.
            QStringList inWorkbook = expectedFailed[row];
            inWorkbook[5].replace(QRegularExpression(QStringLiteral("单元格D[0-9]+")), QStringLiteral("单元格D%1").arg(row + 3));
            EXPECT_EQ(RowTexts(reader.sheet(), ExcelImportLayout::kRowsBeforeData + row, 6), inWorkbook) << file << " row " << row;
        }
        // Imported again unchanged, no row is taken.
        CDlgBillInput_ExcelInput again;
        ASSERT_EQ(again.ReadExcelFile(path), 0);
        EXPECT_TRUE(again.acceptedRows().empty()) << file << ": " << again.acceptedRows().front().totalAmount.toStdString();
        EXPECT_EQ(again.failedRows().size(), std::size_t(expectedFailed.size())) << file;
    }
    EXPECT_EQ(boxes.count(), 0);
}

// A refused amount goes back to the failed-rows workbook in its own format (a formula computing
// it, a number typed with more decimals than it shows), each reason naming the cell where its row
// now stands while the page keeps naming the user's own cell, and every column is wide enough to
// show what it holds, in .xls (as LibreOffice opens it) and in .xlsx. Imported again unchanged,
// each row is refused again for the same reason.
TEST(ExcelImportWriters, RefusedAmountsGoBackInTheirFormatsNamingTheirNewCells)
{
    platform::TestClock clock{QDateTime(QDate(2024, 6, 1), QTime(9, 0))};
    testsupport::ScopedMessageResponder boxes;
    const QString uncomputed = QStringLiteral("是没有计算结果的公式：工作簿未保存公式的值，请用Excel、WPS等表格程序打开并保存后重新导入");
    const QString moreThanCents = QStringLiteral("填写的是1234.567，金额只能精确到分（两位小数），请改为两位小数后重新导入");
    for (const char* file : {"openpyxl-formatted-invoices.xlsx", "xlwt-formatted-invoices.xls"}) {
        const bool formatRead = QByteArray(file).endsWith(".xlsx");
        CDlgBillInput_ExcelInput dialog;
        ASSERT_EQ(dialog.ReadExcelFile(testpaths::SourceDir() + QStringLiteral("/tests/data/workbooks/") + QLatin1String(file)), 0)
            << file;
        EXPECT_EQ(Codes(dialog.acceptedRows()), QStringList{QStringLiteral("044031900111")}) << file;
        EXPECT_EQ(Reasons(dialog.failedRows()), (QStringList{"[金额]（单元格D4）" + uncomputed, "[金额]（单元格D5）" + moreThanCents}))
            << file;
        const QStringList inWorkbook{"[金额]（单元格D3）" + uncomputed, "[金额]（单元格D4）" + moreThanCents};

        for (const char* extension : {"xls", "xlsx"}) {
            const QString path = testsupport::FreshFolder(QStringLiteral("amounts-failed")) + QStringLiteral("/failed.") + extension;
            ASSERT_EQ(ExportFailedRows(dialog.failedRows(), path), 0);
            platform::SpreadsheetReader reader;
            ASSERT_TRUE(reader.load(path)) << reader.errorString().toStdString();
            const int first = ExcelImportLayout::kRowsBeforeData;
            EXPECT_EQ(reader.sheet().cell(first, 5).text, inWorkbook[0]) << file << " " << extension;
            EXPECT_EQ(reader.sheet().cell(first + 1, 5).text, inWorkbook[1]) << file << " " << extension;
            const platform::SpreadsheetCell& computed = reader.sheet().cell(first, 3);
            EXPECT_TRUE(computed.isFormula) << file << " " << extension;
            EXPECT_EQ(computed.formula, QStringLiteral("1395.06/1.13")) << file << " " << extension;
            // The .xls reader keeps no number format for a formula without its result, in the
            // user's workbook or in this one: LibreOffice shows the format kept below.
            if (formatRead && QLatin1String(extension) == QLatin1String("xlsx")) {
                EXPECT_EQ(platform::NumberFormatCodeOf(computed), QStringLiteral("#,##0.00")) << file << " " << extension;
            }
            const platform::SpreadsheetCell& typed = reader.sheet().cell(first + 1, 3);
            EXPECT_EQ(typed.number, 1234.567) << file << " " << extension;
            EXPECT_EQ(platform::NumberFormatCodeOf(typed), QStringLiteral("0.00")) << file << " " << extension;

            CDlgBillInput_ExcelInput again;
            ASSERT_EQ(again.ReadExcelFile(path), 0);
            EXPECT_TRUE(again.acceptedRows().empty()) << file << " " << extension;
            EXPECT_EQ(Reasons(again.failedRows()), inWorkbook) << file << " " << extension;

            // Opened by LibreOffice, which computes the amount and shows it in its format: the
            // columns show every text whole.
            if (!testsupport::HasLibreOffice()) {
                ADD_FAILURE() << "LibreOffice (soffice) is needed to open the failed-rows workbook";
                continue;
            }
            QString error;
            const QString saved = testsupport::SavedByLibreOffice(path, &error);
            ASSERT_FALSE(saved.isEmpty()) << error.toStdString();
            platform::SpreadsheetReader savedReader;
            ASSERT_TRUE(savedReader.load(saved)) << savedReader.errorString().toStdString();
            // The reasons, past a width that reads, go on over lines (.xlsx) or beyond their column
            // into the empty ones after it (.xls).
            const testsupport::XlsxSheetLayout layout = testsupport::XlsxSheetLayout::Read(saved);
            EXPECT_LE(layout.columnWidths.value(5), platform::SpreadsheetWriter::kReadableWidth + 1) << file << " " << extension;
            std::vector<QStringList> shown;
            for (int row = 1; row <= savedReader.sheet().lastRow(); ++row) {
                QStringList texts;
                for (int column = 0; column < 6; ++column)
                    texts << platform::ShownValueOf(savedReader.sheet().cell(row, column), savedReader.sheet().date1904).text;
                if (row > 1) {
                    if (QLatin1String(extension) == QLatin1String("xlsx")) {
                        EXPECT_TRUE(layout.wrappedCells.contains(platform::SpreadsheetCellName(row, 5))) << file << " " << row;
                    }
                    texts[5].clear();
                }
                shown.push_back(texts);
            }
            if (formatRead) {
                EXPECT_EQ(shown[1][3], QStringLiteral("1,234.57")) << file << " " << extension;
            }
            QFont font(QLatin1String(extension) == QLatin1String("xls") ? QStringLiteral("Arial") : QStringLiteral("Calibri"));
            font.setPointSizeF(QLatin1String(extension) == QLatin1String("xls") ? 10 : 11);
            EXPECT_EQ(testsupport::TextsCutOff(layout, shown, font), QStringList())
                << file << " " << extension;
        }
    }
    EXPECT_EQ(boxes.count(), 0);
}

// Refused rows of LibreOffice's and Gnumeric's .xls (make-error-results.py) go back to the
// failed-rows workbook as their users wrote them, as openpyxl reads it (the .xls one as LibreOffice
// saved it): a formula whose result is an error as that formula, its references where its row now
// stands, and the row's other numbers as numbers in their own formats. Imported again, each row is
// refused again for its error, with no advice to open and save a workbook, which cannot help.
TEST(ExcelImportWriters, ErrorResultsAndOtherNumbersOfRefusedRowsGoBackAsWritten)
{
    platform::TestClock clock{QDateTime(QDate(2024, 6, 1), QTime(9, 0))};
    testsupport::ScopedMessageResponder boxes;
    const QStringList errors{"#DIV/0!", "#N/A", "#N/A", "#VALUE!"};
    const QStringList formulas{"=1/0", "=NA()", "=VLOOKUP(\"x\",A5:B5,2,FALSE)", "=DATEVALUE(\"x\")"};
    const QStringList amounts{"100", "1234.5", "1200", "1300", "1234.5"};
    for (const char* file : {"libreoffice-errors-invoices.xls", "gnumeric-errors-invoices.xls"}) {
        SCOPED_TRACE(file);
        CDlgBillInput_ExcelInput dialog;
        ASSERT_EQ(dialog.ReadExcelFile(testpaths::SourceDir() + QStringLiteral("/tests/data/workbooks/") + QLatin1String(file)), 0);
        EXPECT_EQ(Codes(dialog.acceptedRows()), QStringList{QStringLiteral("3100191130")});
        const QStringList reasons = Reasons(dialog.failedRows());
        ASSERT_EQ(reasons.size(), 5);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(reasons[i].contains(QStringLiteral("是错误值") + errors[i])) << reasons[i].toStdString();
        EXPECT_EQ(reasons[4], kBadNumber);

        for (const char* extension : {"xls", "xlsx"}) {
            SCOPED_TRACE(extension);
            const QString path = testsupport::FreshFolder(QStringLiteral("errors-failed")) + QStringLiteral("/failed.") + extension;
            ASSERT_EQ(ExportFailedRows(dialog.failedRows(), path), 0);
            QString error;
            const QString xlsx = QLatin1String(extension) == QLatin1String("xlsx") ? path : testsupport::SavedByLibreOffice(path, &error);
            ASSERT_FALSE(xlsx.isEmpty()) << error.toStdString();
            const auto cells = testsupport::OpenpyxlCells(xlsx, &error);
            ASSERT_EQ(cells.size(), 7u) << error.toStdString();
            for (int i = 0; i < 5; ++i) {
                const std::vector<testsupport::OpenpyxlCell>& row = cells[std::size_t(ExcelImportLayout::kRowsBeforeData + i)];
                ASSERT_GE(row.size(), 5u);
                if (i < 4) {
                    EXPECT_EQ(row[4].type, QStringLiteral("f")) << i;
                    // Gnumeric writes the Boolean of VLOOKUP as the function FALSE().
                    EXPECT_EQ(QString(row[4].value).replace(QStringLiteral("FALSE()"), QStringLiteral("FALSE")), formulas[i]) << i;
                }
                EXPECT_EQ(row[3].type, QStringLiteral("n")) << i;
                EXPECT_EQ(row[3].value, amounts[i]) << i;
                if (amounts[i] == QStringLiteral("1234.5"))
                    EXPECT_TRUE(row[3].format.contains(QStringLiteral("#,##0.00")) && row[3].format.contains(u'¥'))
                        << i << " " << row[3].format.toStdString();
                else
                    EXPECT_EQ(row[3].format, QStringLiteral("General")) << i;
            }

            CDlgBillInput_ExcelInput again;
            ASSERT_EQ(again.ReadExcelFile(path), 0);
            EXPECT_TRUE(again.acceptedRows().empty());
            const QStringList againReasons = Reasons(again.failedRows());
            ASSERT_EQ(againReasons.size(), 5);
            for (int i = 0; i < 4; ++i) {
                EXPECT_TRUE(againReasons[i].contains(QStringLiteral("是错误值") + errors[i])) << againReasons[i].toStdString();
                EXPECT_FALSE(againReasons[i].contains(QStringLiteral("打开并保存"))) << againReasons[i].toStdString();
            }
            EXPECT_EQ(againReasons[4], kBadNumber);
        }
    }
    EXPECT_EQ(boxes.count(), 0);
}

// A workbook whose first sheet, the one it opens on, is a chart sheet is read from the worksheet
// after it, as a hidden first sheet is passed over: openpyxl's .xlsx and Gnumeric's .xls.
TEST(ExcelImportWriters, AChartSheetFirstIsPassedOver)
{
    platform::TestClock clock{QDateTime(QDate(2024, 6, 1), QTime(9, 0))};
    for (const char* file : {"openpyxl-chartsheet-invoices.xlsx", "gnumeric-chartsheet-invoices.xls"}) {
        CDlgBillInput_ExcelInput dialog;
        ASSERT_EQ(dialog.ReadExcelFile(testpaths::SourceDir() + QStringLiteral("/tests/data/workbooks/") + QString::fromUtf8(file)), 0)
            << file;
        EXPECT_EQ(Codes(dialog.acceptedRows()), (QStringList{QStringLiteral("3100191130"), QStringLiteral("3100191130")}))
            << file;
        EXPECT_TRUE(dialog.failedRows().empty()) << file;
    }
}

// A chart sheet first, as LibreOffice saves it (an empty worksheet, the one the workbook opens
// on), from openpyxl's .xlsx and Gnumeric's .xls: the import says that sheet holds nothing rather
// than end taking nothing without a word.
TEST(ExcelImportWriters, AFirstSheetWithoutDataIsSaid)
{
    platform::TestClock clock{QDateTime(QDate(2024, 6, 1), QTime(9, 0))};
    ASSERT_TRUE(testsupport::HasLibreOffice()) << "LibreOffice (soffice) is needed to save the workbooks as it does";
    for (const char* file : {"openpyxl-chartsheet-invoices.xlsx", "gnumeric-chartsheet-invoices.xls"}) {
        SCOPED_TRACE(file);
        QString error;
        const QString saved =
            testsupport::SavedByLibreOffice(testpaths::SourceDir() + QStringLiteral("/tests/data/workbooks/") + QString::fromUtf8(file), &error);
        ASSERT_FALSE(saved.isEmpty()) << error.toStdString();
        testsupport::ScopedFilePicker picker;
        testsupport::ScopedMessageResponder boxes;
        CDlgBillInput_ExcelInput dialog;
        picker.queueOpen({saved});
        dialog.OnBnClickedImportTemplate();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("打开excel文件失败！请重试！\n") + platform::EmptySheetText(saved, QStringLiteral("图表"))});
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(dialog.acceptedRows().empty());
    }
}
