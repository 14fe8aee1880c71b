// The rows of company and staff import workbooks in both formats, and what each row's checks say.

#include "ImportWorkbookFixtures.h"

#include "admin/CompanyWorkbookImport.h"
#include "admin/ImportSheetRows.h"
#include "admin/StaffWorkbookImport.h"
#include "platform/SpreadsheetCell.h"
#include "platform/SpreadsheetShownValue.h"
#include "support/HandMadeXlsx.h"
#include "support/TestEnvironment.h"
#include "support/WorkbookFile.h"

#include <QDate>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using admintest::WithHeadingRows;
using admintest::WriteFixture;

// A path in a folder emptied for the calling test.
QString FixturePath(const QString& name)
{
    return testsupport::FreshFolder(QStringLiteral("workbook-import")) + QLatin1Char('/') + name;
}

struct CompanyCase
{
    QVariantList cells;  // name, taxpayer number, address, telephone, bank, account, remarks
    QString reason;      // empty: sent
};

const QString kName = QStringLiteral("杭州甲乙贸易有限公司");
const QString kPastExactDutyNo = QStringLiteral("纳税人识别号数字过长，无法准确读取，请将单元格设为文本格式后重新填写");

std::vector<CompanyCase> CompanyCases()
{
    const QVariant none;
    return {
        {{kName, "913301000000015", "杭州市\r\n西湖区", "0571-88886666", "工商银行", none, QDate(2024, 3, 15)}, {}},
        {{kName, "91330100000000017", none, none, none, "62220001"}, {}},
        {{kName, "91330100MA2B00018X"}, {}},
        {{kName, "91330100MA2B0000020X"}, {}},
        {{kName, "9133010000000016"}, "纳税人识别号格式不正确"},
        {{kName, "913301000000000019X"}, "纳税人识别号格式不正确"},
        {{kName, 123456789012345678.0}, kPastExactDutyNo},  // past what a double holds exactly
        {{kName, 123456789012345.0, none, none, none, 6222000100.0}, {}},
        {{kName, "913301000000015", none, none, none, "6222 0001"}, "账号格式不正确"},
        {{kName, "913301000000015", none, none, none, "6222-0001"}, "账号格式不正确"},
        {{none, "913301000000015"}, "公司名称为空"},
        {{kName}, "纳税人识别号为空"},
        {{none, "bad"}, "公司名称为空"},
    };
}

class WorkbookImportFormats : public ::testing::TestWithParam<const char*>
{
protected:
    QString path(const QString& stem) const { return FixturePath(stem + QLatin1String(GetParam())); }
};

TEST_P(WorkbookImportFormats, CompanyRowsAreCheckedInOrder)
{
    const std::vector<CompanyCase> cases = CompanyCases();
    admintest::WorkbookRows rows;
    for (const CompanyCase& c : cases)
        rows.push_back(c.cells);
    const QString workbook = path(QStringLiteral("companies"));
    ASSERT_TRUE(WriteFixture(workbook, WithHeadingRows(rows)));

    const auto read = CompanyWorkbookImport::Read(workbook);
    ASSERT_TRUE(read.has_value());
    QStringList sentNumbers;
    QStringList expectedSent;
    QStringList failedReasons(read->reasons.begin(), read->reasons.end());
    QStringList expectedReasons;
    for (const CompanyCase& c : cases)
        (c.reason.isEmpty() ? expectedSent : expectedReasons) << (c.reason.isEmpty() ? c.cells.value(1).toString() : c.reason);
    for (const CompanyInfo& company : read->toSend)
        sentNumbers << company.dutyNo;
    expectedSent[4] = QStringLiteral("123456789012345");  // the number cell below 1e15, as its digits
    EXPECT_EQ(sentNumbers, expectedSent);
    EXPECT_EQ(failedReasons, expectedReasons);
    ASSERT_EQ(read->failed.size(), read->reasons.size());

    // Line breaks leave the values; a date shows as one; a number gives its digits.
    const CompanyInfo& first = read->toSend.front();
    EXPECT_EQ(first.address, QStringLiteral("杭州市西湖区"));
    EXPECT_EQ(first.mobile, QStringLiteral("0571-88886666"));
    EXPECT_EQ(first.openingBank, QStringLiteral("工商银行"));
    EXPECT_EQ(first.mome, QStringLiteral("2024-03-15"));
    EXPECT_EQ(read->toSend[4].accountNo, QStringLiteral("6222000100"));
    // The 18-digit number keeps the digits its double holds, as a format of zeros shows them,
    // and its row is refused with how to mend it.
    // (.xlsx keeps 16 significant digits of it, .xls the whole double.)
    const QString longNumber = read->failed[2].dutyNo;
    EXPECT_TRUE(longNumber == QStringLiteral("123456789012345700") || longNumber == QStringLiteral("123456789012345680"))
        << longNumber.toStdString();
}

TEST_P(WorkbookImportFormats, StaffRowsResolveTheWorkbooksOneCompanyInRowOrder)
{
    const QVariant none;
    const QString qinghe = QStringLiteral("杭州青禾贸易有限公司");
    const QString mingyuan = QStringLiteral("苏州明远科技有限公司");
    const admintest::WorkbookRows rows = {
        {"未知公司", "财务部", "甲", "13800000001"},
        {qinghe, none, "乙", "12"},
        {qinghe, "财务部", "丙", "12345"},
        {"杭州 青禾贸易 有限公司", "财务部", "丁", 13800000004.0},
        {mingyuan, "财务部", "戊", "13800000005"},
        {qinghe, "财务部", "己", "13800000006", "ji@demo.example"},
    };
    const QString workbook = path(QStringLiteral("staff"));
    ASSERT_TRUE(WriteFixture(workbook, WithHeadingRows(rows)));
    CompanyInfo first;
    first.orgId = 101;
    first.orgName = qinghe;
    CompanyInfo second;
    second.orgId = 102;
    second.orgName = mingyuan;

    const auto read = StaffWorkbookImport::Read(workbook, {first, second});
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(QStringList(read->reasons.begin(), read->reasons.end()),
              (QStringList{"与公司名称不一致", "数据不完整", "手机号格式不正确", "与公司名称不一致"}));
    ASSERT_EQ(read->toSend.size(), 2u);
    const UserInfo& ding = read->toSend[0];
    EXPECT_EQ(ding.name, QStringLiteral("丁"));
    // Resolved without its blanks, kept as the sheet writes it (a refused row goes back whole).
    EXPECT_EQ(ding.orgName, QStringLiteral("杭州 青禾贸易 有限公司"));
    EXPECT_EQ(ding.orgId, 101);
    EXPECT_EQ(ding.mobile, QStringLiteral("13800000004"));
    EXPECT_EQ(ding.userRole, QStringLiteral("财务权限"));
    EXPECT_EQ(read->toSend[1].email, QStringLiteral("ji@demo.example"));
    EXPECT_EQ(read->toSend[1].orgId, 101);
    EXPECT_EQ(read->failed[3].orgId, StaffWorkbookImport::kUnresolvedOrgId);
    EXPECT_EQ(read->failed[0].orgName, QStringLiteral("未知公司"));
}

// A date where a number goes (a taxpayer, telephone, account or mobile number) is refused naming
// its cell, not sent as the text of the date.
TEST_P(WorkbookImportFormats, ADateWhereANumberGoesIsRefusedNamingIt)
{
    const QVariant none;
    const QDate day(2026, 10, 5);
    const QString workbook = path(QStringLiteral("dated-companies"));
    ASSERT_TRUE(WriteFixture(workbook, WithHeadingRows({{kName, day},
                                                        {kName, "913301000000015", none, day},
                                                        {kName, "913301000000015", none, none, none, day},
                                                        {kName, "913301000000015", "2026-10-05"}})));
    const auto companies = CompanyWorkbookImport::Read(workbook);
    ASSERT_TRUE(companies.has_value());
    const auto reason = [](const char* column, const char* cell) {
        return QStringLiteral("%1（单元格%2）是日期2026-10-05，不是号码：请将单元格设为文本格式，填写%1后重新导入")
            .arg(QString::fromUtf8(column), QLatin1String(cell));
    };
    EXPECT_EQ(QStringList(companies->reasons.begin(), companies->reasons.end()),
              (QStringList{reason("纳税人识别号", "B3"), reason("电话", "D4"), reason("开户行账号", "F5")}));
    ASSERT_EQ(companies->toSend.size(), 1u);
    EXPECT_EQ(companies->toSend.front().address, QStringLiteral("2026-10-05"));  // a text: as written

    const QString staffWorkbook = path(QStringLiteral("dated-staff"));
    const QString qinghe = QStringLiteral("杭州青禾贸易有限公司");
    ASSERT_TRUE(WriteFixture(staffWorkbook, WithHeadingRows({{qinghe, "财务部", "甲", day}, {qinghe, "财务部", "乙", "13800000002"}})));
    CompanyInfo company;
    company.orgId = 101;
    company.orgName = qinghe;
    const auto staff = StaffWorkbookImport::Read(staffWorkbook, {company});
    ASSERT_TRUE(staff.has_value());
    EXPECT_EQ(QStringList(staff->reasons.begin(), staff->reasons.end()), QStringList{reason("手机号", "D3")});
    ASSERT_EQ(staff->toSend.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(BothFormats, WorkbookImportFormats, ::testing::Values(".xlsx", ".xls"));

// A number past what a double holds exactly refuses its row even where the .xlsx keeps the
// literal, so the row reads alike from an .xls, which keeps none; smaller numbers keep their digits.
TEST(WorkbookImport, NumbersPastExactDigitsRefuseTheirRowAndCapitalXlsxIsRead)
{
    using testsupport::InlineCell;
    const QByteArray sheet = "<row r=\"3\">" + InlineCell("A3", QStringLiteral("甲公司"))
                             + "<c r=\"B3\"><v>911101085513850123</v></c></row>"
                               "<row r=\"4\">"
                             + InlineCell("A4", QStringLiteral("乙公司"))
                             + "<c r=\"B4\"><v>9.1110108551385E+17</v></c><c r=\"F4\"><v>1E+3</v></c></row>"
                               "<row r=\"5\">"
                             + InlineCell("A5", QStringLiteral("丙公司"))
                             + "<c r=\"B5\"><v>2E+15</v></c><c r=\"F5\"><v>9007199254740991</v></c></row>";
    const QString workbook = FixturePath(QStringLiteral("A.XLSX"));
    ASSERT_TRUE(testsupport::HandMadeXlsx::WithSheetData(sheet).write(workbook));

    const auto read = CompanyWorkbookImport::Read(workbook);
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->failed.size(), 3u);
    EXPECT_EQ(read->failed[0].dutyNo, QStringLiteral("911101085513850100"));
    EXPECT_EQ(read->failed[1].dutyNo, QStringLiteral("911101085513850000"));
    EXPECT_EQ(read->failed[1].accountNo, QStringLiteral("1000"));
    EXPECT_EQ(QStringList(read->reasons.begin(), read->reasons.end()), QStringList(2, kPastExactDutyNo) << "纳税人识别号格式不正确");
    EXPECT_EQ(read->failed[2].dutyNo, QStringLiteral("2000000000000000"));
    EXPECT_EQ(read->failed[2].accountNo, QStringLiteral("9007199254740991"));
}

// A number cell as the import takes it: below 2^53 its digits, from there on every digit of its
// shortest decimal, without an exponent, as the user must type it, and a mark that its digits are
// not known, with or without a stored literal.
TEST(WorkbookImport, ALargeNumberTakesItsShortestTextAndIsMarked)
{
    struct Case { double number; QString stored; QString text; bool pastExact; };
    const Case cases[] = {
        {999999999999999.0, {}, "999999999999999", false},
        {2e15, {}, "2000000000000000", false},
        {1.2345678901234568e17, {}, "123456789012345680", true},
        {-1.7976931348623157e308, {}, "-17976931348623157" + QString(292, u'0'), true},
        {9.1110108551385e17, QStringLiteral("9.1110108551385E+17"), "911101085513850000", true},
    };
    for (const Case& c : cases) {
        platform::SpreadsheetCell cell;
        cell.kind = platform::CellKind::Number;
        cell.number = c.number;
        cell.text = c.stored;
        const platform::ShownCellValue shown = platform::ShownValueOf(cell, /*date1904=*/false);
        EXPECT_EQ(shown.text, c.text) << c.text.toStdString();
        EXPECT_EQ(shown.problem == platform::ShownValueProblem::NumberPastExactDigits, c.pastExact) << c.text.toStdString();
    }
}

TEST(WorkbookImport, HeadingRowsAloneGiveNoRowAndUnreadableFilesNothing)
{
    const QString folder = FixturePath(QString());
    const QString headings = folder + QStringLiteral("headings.xlsx");
    ASSERT_TRUE(WriteFixture(headings, WithHeadingRows({})));
    const auto companies = CompanyWorkbookImport::Read(headings);
    ASSERT_TRUE(companies.has_value());
    EXPECT_TRUE(companies->toSend.empty());
    EXPECT_TRUE(companies->failed.empty());

    // An .xlsx workbook under an .xls name reads as what its bytes are.
    const QString renamed = folder + QStringLiteral("renamed.xls");
    ASSERT_TRUE(QFile::copy(headings, renamed));
    ASSERT_TRUE(CompanyWorkbookImport::Read(renamed).has_value());
    EXPECT_TRUE(CompanyWorkbookImport::Read(renamed)->failed.empty());
    ASSERT_TRUE(StaffWorkbookImport::Read(renamed, {}).has_value());
    EXPECT_FALSE(CompanyWorkbookImport::Read(folder + QStringLiteral("missing.xlsx")).has_value());
}

// Taking the line breaks out of a text many cells share leaves them sharing one clean copy: a
// workbook of one long text in every cell must not become a copy of it for each cell. The text
// stands once in the file, as spreadsheet programs write it: in the .xls's string table, in the
// .xlsx's shared strings.
TEST(WorkbookImport, CellsOfOneTextShareOneCopyWithoutLineBreaks)
{
    const QString text = QStringLiteral("杭州市\r\n西湖区\n文三路");
    for (const platform::SpreadsheetFormat format : {platform::SpreadsheetFormat::Xls, platform::SpreadsheetFormat::Xlsx}) {
        const QString path = FixturePath(format == platform::SpreadsheetFormat::Xls ? QStringLiteral("shared.xls") : QStringLiteral("shared.xlsx"));
        if (format == platform::SpreadsheetFormat::Xls) {
            platform::SpreadsheetWriter writer(format);
            ASSERT_TRUE(writer.addSheet(QStringLiteral("Sheet1")));
            for (int row = 0; row < 300; ++row) {
                ASSERT_TRUE(writer.writeText(row, 0, text));
                ASSERT_TRUE(writer.writeText(row, 1, QStringLiteral("第%1行\n").arg(row)));
            }
            ASSERT_TRUE(testsupport::SaveWorkbook(writer, path)) << writer.errorString().toStdString();
        } else {
            QByteArray rows;
            for (int row = 1; row <= 300; ++row) {
                const QByteArray number = QByteArray::number(row);
                rows += "<row r=\"" + number + "\"><c r=\"A" + number + "\" t=\"s\"><v>0</v></c>"
                    + testsupport::InlineCell(("B" + number).constData(), QStringLiteral("第%1行\n").arg(row - 1)) + "</row>";
            }
            ASSERT_TRUE(testsupport::HandMadeXlsx::WithSheetData(rows, QStringLiteral("<si><t>杭州市_x000D_\n西湖区\n文三路</t></si>").toUtf8()).write(path));
        }

        const auto rows = ReadImportSheet(path, {QStringLiteral("地址"), QStringLiteral("行")});
        ASSERT_TRUE(rows.has_value());
        ASSERT_EQ(rows->size(), 298u);
        int separate = 0;
        for (std::size_t i = 0; i < rows->size(); ++i) {
            const QStringList& row = (*rows)[i].texts;
            ASSERT_EQ(row[0], QStringLiteral("杭州市西湖区文三路"));
            ASSERT_EQ(row[1], QStringLiteral("第%1行").arg(i + 2));
            separate += row[0].constData() != rows->front().texts[0].constData();
        }
        EXPECT_EQ(separate, 0) << (format == platform::SpreadsheetFormat::Xls ? "xls" : "xlsx");
    }
}

}  // namespace
