// The users page's workbook commands against the demo stand-in: template downloads, company and
// staff imports with their requests, and the workbook of failed rows.

#include "ImportWorkbookFixtures.h"
#include "PageHelpers.h"
#include "SignedInFixture.h"

#include "admin/CViewUserManage.h"
#include "admin/ImportWorkbookLayout.h"
#include "foundation/AnswerFailureText.h"
#include "foundation/CCommonTool.h"
#include "platform/Clock.h"
#include "platform/SpreadsheetReader.h"
#include "platform/SpreadsheetShownValue.h"
#include "platform/SpreadsheetWriter.h"
#include "support/ForeignWorkbooks.h"
#include "support/HandMadeXlsx.h"
#include "support/LibreOfficeShown.h"
#include "support/TestEnvironment.h"
#include "support/LibreOfficeConvert.h"
#include "support/OpenpyxlCells.h"
#include "support/TestPaths.h"
#include "support/WorkbookFile.h"
#include "support/ClosedPort.h"
#include "support/ColumnsShowTexts.h"
#include "support/XlsxSheetLayout.h"
#include "uikit/CGdipButton.h"
#include "webservice/TransferLimits.h"
#include "standin/model/ServiceModel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTextLayout>

#include <sys/stat.h>

namespace {

using admintest::RowOf;
using admintest::WithHeadingRows;
using admintest::WriteFixture;
using standin::ScriptedAnswer;
using namespace ImportWorkbookLayout;

constexpr int kCompanyNameColumn = 1;
constexpr int kUserNameColumn = 3;

QStringList RowTexts(const platform::SpreadsheetSheet& sheet, int row, int columns)
{
    QStringList texts;
    for (int column = 0; column < columns; ++column)
        texts << testsupport::TypedText(sheet.cell(row, column));
    return texts;
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class UsersPageImportTest : public admintest::SignedInFixture
{
protected:
    void SetUp() override
    {
        SignedInFixture::SetUp();
        folder = testsupport::FreshFolder(QStringLiteral("users-import")) + QLatin1Char('/');
    }

    std::unique_ptr<CViewUserManage> openPage()
    {
        auto page = std::make_unique<CViewUserManage>(nullptr, nullptr);
        page->resize(1600, 900);
        page->OnInitialUpdate();
        server.clearRequests();
        return page;
    }

    QString fixture(const QString& name, const admintest::WorkbookRows& rows)
    {
        const QString path = folder + name;
        EXPECT_TRUE(WriteFixture(path, WithHeadingRows(rows)));
        return path;
    }

    // Imports the companies, then the staff, of the workbooks another program wrote in one
    // format, and checks what is sent, what is refused and why, and the failed-rows workbooks;
    // the companies from the workbook of that name ("companies" or "companies-1904").
    void importForeignWorkbooks(const QString& extension, const QString& companies = QStringLiteral("companies"));
    // Imports the companies, then the staff, of the import-case workbooks one writer made
    // (tests/data/workbooks/make-import-cases.py) and checks what is sent, refused and why.
    void importCases(const char* writer, const char* extension, bool formulasWithoutResults);
    // Imports the companies of a workbook make-calc-cases.py made and checks what is sent,
    // refused and why.
    void importCalcCompanies(const char* file);
    // Imports the companies, then the staff, of the workbooks make-format-cases.py made with one
    // writer (file names with %1 for "companies" and "staff") and checks what is sent, refused and why.
    void importFormatCases(const char* files);
    // Imports the companies, then the staff, of the workbooks make-refused-formulas.py made with
    // one writer; then each failed-rows workbook unchanged, and as LibreOffice saved it.
    void importRefusedCells(const char* writer, const char* extension);
    // Numbers a format shows as other than their digits, refused and given back.
    void importFormattedNumbers(const char* writer, const char* extension);
    // Companies of a workbook make-error-results.py made with LibreOffice or Gnumeric, refused for
    // formulas whose results are errors: given back as those formulas, and refused again alike.
    void importErrorResults(const char* writer);
    // Imports the companies of a workbook whose first sheet is a chart sheet.
    void importChartSheetFirst(const char* file);
    // Imports the companies of path, answering Yes to the offer of a failed-rows workbook saved
    // as failedPath: the companies sent (name, telephone, bank, remarks) and the failed rows.
    std::pair<std::vector<QStringList>, std::vector<QStringList>> importCompanies(CViewUserManage& page, const QString& path,
                                                                                  const QString& failedPath);
    std::pair<std::vector<QStringList>, std::vector<QStringList>> importStaff(CViewUserManage& page, const QString& path,
                                                                              const QString& failedPath);

    testsupport::ScopedFilePicker picker;
    platform::TestClock clock{QDateTime(QDate(2026, 12, 13), QTime(8, 9, 10))};
    QString folder;
};

// The failed rows of a failed-rows workbook, each with its reason last.
std::vector<QStringList> FailedRows(const QString& path, int columns)
{
    platform::SpreadsheetReader reader;
    EXPECT_TRUE(reader.load(path, platform::SpreadsheetFormat::Xlsx)) << reader.errorString().toStdString();
    std::vector<QStringList> rows;
    for (int row = kFirstDataRow; row <= reader.sheet().lastRow(); ++row)
        rows.push_back(RowTexts(reader.sheet(), row, columns));
    return rows;
}

// The rows as the failed-rows workbook holds them: each reason names its cells in the row where
// its row now stands (the third on), not in the row of the workbook it was read from.
std::vector<QStringList> NamedWhereGivenBack(std::vector<QStringList> rows)
{
    static const QRegularExpression name(QStringLiteral("单元格([A-Z]+)[0-9]+"));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].isEmpty())
            rows[i].back().replace(name, QStringLiteral("单元格\\1%1").arg(i + 3));
    }
    return rows;
}

// The cell of a failed-rows workbook at reference (such as "F3") is of that kind.
void ExpectCellKind(const QString& path, const QString& reference, platform::CellKind kind)
{
    platform::SpreadsheetReader reader;
    ASSERT_TRUE(reader.load(path, platform::SpreadsheetFormat::Xlsx)) << reader.errorString().toStdString();
    const int column = reference.front().unicode() - u'A';
    EXPECT_EQ(reader.sheet().cell(reference.mid(1).toInt() - 1, column).kind, kind) << reference.toStdString();
}

void UsersPageImportTest::importForeignWorkbooks(const QString& extension, const QString& companies)
{
    signIn(admintest::kAdmin);
    const auto page = openPage();
    const QString longAddress = foreignworkbooks::LongChineseText();

    // Formula cells by their values, blanks around values gone, the blank row passed over, the
    // empty text, date and date-time as they show, digits and leading zeros kept.
    messages.queueAnswer(platform::AnswerYes);
    picker.queueSave(folder + QStringLiteral("companies-failed-") + extension + QStringLiteral(".xlsx"));
    EXPECT_EQ(page->ImportCompanies(foreignworkbooks::Path(companies, extension)), 0);
    EXPECT_EQ(sent("/agent/org/addOrg", "obj"),
              std::vector<std::string>{
                  R"({"orgs":[{"orgName":"测试公司一","dutyNo":"91110000100000000X","address":")" +
                  longAddress.toStdString() +
                  R"(","mobile":"010-12345678","openingBank":"工商银行","accountNo":"6225880012345678","mome":"2024-03-15"},)"
                  R"({"orgName":"测试公司四","dutyNo":"911100001000003","address":"地址四","mobile":"1234",)"
                  R"("openingBank":"农业银行","accountNo":"00123456","mome":"备注四"}]})"});
    // A Boolean for the opening bank is refused naming its cell. An account too long for a
    // number is refused with how to mend it, its digits not made up: the failed row holds the
    // number as it was, so that imported again unchanged it is refused again.
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("公司录入失败2条,失败数据是否导出Excel?")});
    const QString failedCompanies = folder + QStringLiteral("companies-failed-") + extension + QStringLiteral(".xlsx");
    EXPECT_EQ(FailedRows(failedCompanies, 8),
              NamedWhereGivenBack(std::vector<QStringList>{{"测试公司二", "91110000100000001X", "", "010-87654321", "TRUE", "0012345678",
                                         "2024-03-15 09:30:00", "开户行（单元格E4）是逻辑值TRUE，请填写文字、数字或日期"},
                                        {"测试公司三", "91110000100000002X", "地址三", "", "建设银行", "62258800123456790", "FALSE",
                                         "开户行账号数字过长，无法准确读取，请将单元格设为文本格式后重新填写"}}));
    ExpectCellKind(failedCompanies, QStringLiteral("F4"), platform::CellKind::Number);
    ExpectCellKind(failedCompanies, QStringLiteral("E3"), platform::CellKind::Boolean);

    // The staff of the company just added.
    server.clearRequests();
    messages.queueAnswer(platform::AnswerYes);
    picker.queueSave(folder + QStringLiteral("staff-failed-") + extension + QStringLiteral(".xlsx"));
    EXPECT_EQ(page->ImportUsers(foreignworkbooks::Path(QStringLiteral("staff"), extension)), 0);
    const std::vector<std::string> users = sent("/users/addUser", "obj");
    ASSERT_EQ(users.size(), 1u);
    const QJsonArray sentUsers = QJsonDocument::fromJson(QByteArray::fromStdString(users.front())).object()["users"].toArray();
    QList<QStringList> sentRows;
    for (const QJsonValue& user : sentUsers)
        sentRows << QStringList{user["name"].toString(), user["department"].toString(), user["mobile"].toString(),
                                user["email"].toString()};
    EXPECT_EQ(sentRows, (QList<QStringList>{{"张三", "财务部", "13800138000", "zhang@example.com"},
                                            {"李四", "销售部", "13900139001", "li@example.com"}}));
    EXPECT_EQ(messages.texts().mid(1), QStringList{QStringLiteral("员工录入失败3条,失败数据是否导出Excel?")});
    const QString failedStaff = folder + QStringLiteral("staff-failed-") + extension + QStringLiteral(".xlsx");
    EXPECT_EQ(FailedRows(failedStaff, 6),
              NamedWhereGivenBack(std::vector<QStringList>{{"测试公司一", "", "王五", "13700137000", "", "数据不完整"},
                                        {"测试公司一", "行政部", "TRUE", "13600136000", foreignworkbooks::LongLatinText(),
                                         "用户名（单元格C7）是逻辑值TRUE，请填写文字、数字或日期"},
                                        {"测试公司一", "2024-03-15", "赵六", "98765432109876540", "末行",
                                         "手机号数字过长，无法准确读取，请将单元格设为文本格式后重新填写"}}));
    ExpectCellKind(failedStaff, QStringLiteral("D5"), platform::CellKind::Number);
}

TEST_F(UsersPageImportTest, WorkbooksOfAnotherProgramImportAsTheirCellsShowFromXlsx)
{
    importForeignWorkbooks(QStringLiteral("xlsx"));
}

TEST_F(UsersPageImportTest, WorkbooksOfAnotherProgramImportAsTheirCellsShowFromXls)
{
    importForeignWorkbooks(QStringLiteral("xls"));
}

// A workbook in the 1904 date system (Excel for Mac's option) gives the dates its cells show.
TEST_F(UsersPageImportTest, WorkbooksOfAnotherProgramIn1904DatesImportAsTheirCellsShowFromXlsx)
{
    importForeignWorkbooks(QStringLiteral("xlsx"), QStringLiteral("companies-1904"));
}

TEST_F(UsersPageImportTest, WorkbooksOfAnotherProgramIn1904DatesImportAsTheirCellsShowFromXls)
{
    importForeignWorkbooks(QStringLiteral("xls"), QStringLiteral("companies-1904"));
}

// Workbooks three programs wrote, each with a hidden sheet of stale rows first and a title row of
// the user's own above the template's: every data row is sent or listed as failed with a reason
// naming the cell, formats read as shown, a merged name belongs to every row it covers. openpyxl
// and xlwt leave formulas without results; Gnumeric computes them and has no such rows.
void UsersPageImportTest::importCases(const char* writer, const char* extension, bool formulasWithoutResults)
{
    signIn(admintest::kAdmin);
    const auto page = openPage();
    const QString uncomputedName = QStringLiteral("公司名称（单元格A12）是没有计算结果的公式：工作簿未保存公式的值，"
                                                  "请用Excel、WPS等表格程序打开并保存后重新导入");
    const QString uncomputedDepartment = QStringLiteral("部门名称（单元格B9）是没有计算结果的公式：工作簿未保存公式的值，"
                                                        "请用Excel、WPS等表格程序打开并保存后重新导入");
    const std::string what = std::string(writer) + "." + extension;
    const QString cases = testpaths::SourceDir() + QStringLiteral("/tests/data/workbooks/%1-%2-cases.%3");
    server.clearRequests();
    const int shownBefore = messages.count();
    messages.queueAnswer(platform::AnswerYes);
    const QString failedCompanies = folder + QStringLiteral("companies-%1-%2.xlsx").arg(writer, extension);
    picker.queueSave(failedCompanies);
    EXPECT_EQ(page->ImportCompanies(cases.arg(writer, QStringLiteral("companies"), extension)), 0) << what;
    EXPECT_EQ(sent("/agent/org/addOrg", "obj"),
              std::vector<std::string>{
                  R"({"orgs":[{"orgName":"甲公司","dutyNo":"91110000100000000X","address":"地址一","mobile":"0010-62345678",)"
                  R"("openingBank":"工商银行","accountNo":"6225880012345678","mome":"50%"},)"
                  R"({"orgName":"乙公司","dutyNo":"91110000100000001X","address":"地址二","mobile":"010-12345678",)"
                  R"("openingBank":"建设银行","accountNo":"6225880012345679","mome":"1,234,567.50"},)"
                  R"({"orgName":"丙公司","dutyNo":"91110000100000002X","address":"地址三","mobile":"","openingBank":"农业银行",)"
                  R"("accountNo":"","mome":""},)"
                  R"({"orgName":"丙公司","dutyNo":"91110000100000003X","address":"地址四","mobile":"","openingBank":"农业银行",)"
                  R"("accountNo":"","mome":""}]})"})
        << what;
    // Gnumeric computes its errors from =1/0, which its .xlsx spells out, and its .xls keeps as
    // tokens beside the result: a refused cell goes back as written, an error alone as a formula
    // of that error, read as the error again.
    const bool gnumeric = QByteArray(writer) == "gnumeric";
    const QString divided = gnumeric ? QStringLiteral("=1/0") : QStringLiteral("=#DIV/0!");
    std::vector<QStringList> failed{
        {"戊公司", divided, "地址五", "", "", "", "", "纳税人识别号（单元格B8）是错误值#DIV/0!，请改正后重新导入"},
        {"己公司", "91110000100000005X", "地址六", "", "TRUE", "", "", "开户行（单元格E9）是逻辑值TRUE，请填写文字、数字或日期"},
        {"庚公司", "91110000100000006X", "地址七", "", "中国银行", "6222021234567890000", "",
         "开户行账号数字过长，无法准确读取，请将单元格设为文本格式后重新填写"},
        {"辛公司", "91110000100000007X", "地址八", "1062345678", "", "", "",
         "电话（单元格D11）的数字格式“0.00E+00”无法准确读取，请将单元格设为文本格式后重新填写"}};
    // A refused formula goes back as written.
    const auto written = [](const char* formula) { return QString::fromUtf8(formula); };
    if (formulasWithoutResults)
        failed.push_back({written("=\"丁\"&\"公司\""), "91110000100000004X", "地址九", "", "", "", "", uncomputedName});
    EXPECT_EQ(messages.texts().mid(shownBefore),
              QStringList{QStringLiteral("公司录入失败%1条,失败数据是否导出Excel?").arg(failed.size())})
        << what;
    EXPECT_EQ(FailedRows(failedCompanies, 8), NamedWhereGivenBack(failed)) << what;
    // A number past exact digits goes back as that number, a Boolean as one: refused again alike.
    ExpectCellKind(failedCompanies, QStringLiteral("F5"), platform::CellKind::Number);
    ExpectCellKind(failedCompanies, QStringLiteral("E4"), platform::CellKind::Boolean);

    server.clearRequests();
    const int shownBeforeStaff = messages.count();
    messages.queueAnswer(platform::AnswerYes);
    const QString failedStaff = folder + QStringLiteral("staff-%1-%2.xlsx").arg(writer, extension);
    picker.queueSave(failedStaff);
    EXPECT_EQ(page->ImportUsers(cases.arg(writer, QStringLiteral("staff"), extension)), 0) << what;
    EXPECT_EQ(sent("/users/addUser", "obj"),
              std::vector<std::string>{
                  R"({"orgId":100,"users":[{"department":"财务部","email":"zhang@example.com","mobile":"13800138000",)"
                  R"("name":"张三","quota":"{}","userRole":"财务权限"},{"department":"销售部","email":"li@example.com",)"
                  R"("mobile":"13900139000","name":"李四","quota":"{}","userRole":"财务权限"}]})"
                  "\n"})
        << what;
    const QString agency = QStringLiteral("演示代理记账有限公司");
    std::vector<QStringList> failedUsers{
        {agency, "行政部", "赵六", "13700137001", divided, "email（单元格E6）是错误值#DIV/0!，请改正后重新导入"},
        {agency, "行政部", "钱七", "13700137002", "FALSE", "email（单元格E7）是逻辑值FALSE，请填写文字、数字或日期"},
        {agency, "行政部", "孙八", "137-0013-7003", "sun@example.com",
         "手机号（单元格D8）是显示为“137-0013-7003”的数字：手机号只能填写数字，请将单元格设为文本格式，不带分隔符填写后重新导入"}};
    if (formulasWithoutResults)
        failedUsers.push_back({agency, written("=\"人事\"&\"部\""), "王五", "13700137000", written("=\"wang\"&\"@example.com\""),
                               uncomputedDepartment});
    EXPECT_EQ(messages.texts().mid(shownBeforeStaff),
              QStringList{QStringLiteral("员工录入失败%1条,失败数据是否导出Excel?").arg(failedUsers.size())})
        << what;
    EXPECT_EQ(FailedRows(failedStaff, 6), NamedWhereGivenBack(failedUsers)) << what;
}

TEST_F(UsersPageImportTest, OpenpyxlWorkbooksSendWhatTheyShowAndFailWhatIsNoTypedValue)
{
    importCases("openpyxl", "xlsx", true);
}

TEST_F(UsersPageImportTest, XlwtWorkbooksSendWhatTheyShowAndFailWhatIsNoTypedValue)
{
    importCases("xlwt", "xls", true);
}

TEST_F(UsersPageImportTest, GnumericXlsWorkbooksSendWhatTheyShowAndFailWhatIsNoTypedValue)
{
    importCases("gnumeric", "xls", false);
}

TEST_F(UsersPageImportTest, GnumericXlsxWorkbooksSendWhatTheyShowAndFailWhatIsNoTypedValue)
{
    importCases("gnumeric", "xlsx", false);
}

// Companies whose remarks hold a check by formula giving the empty text, and an account number
// shown with thousands separators (tests/data/workbooks, make-calc-cases.py): XlsxWriter's
// workbook, to be computed when opened, sends nothing of its formulas' stored zeros and gives
// each formula back as written; the same computed by LibreOffice (.xls and .xlsx) and Gnumeric
// sends its rows with empty remarks. The account with separators is refused saying how to type it,
// its check going back as the formula (where the workbook spells it out, .xlsx).
void UsersPageImportTest::importCalcCompanies(const char* file)
{
    signIn(admintest::kAdmin);
    const auto page = openPage();
    const bool computed = !QByteArray(file).startsWith("xlsxwriter");
    const QString uncomputed = QStringLiteral("是没有计算结果的公式：工作簿未保存公式的值，请用Excel、WPS等表格程序打开并保存后重新导入");
    const QString grouped = QStringLiteral("开户行账号（单元格F6）是显示为“622,588,001,234,567”的数字：开户行账号只能填写数字，"
                                           "请将单元格设为文本格式，不带分隔符填写后重新导入");
    messages.queueAnswer(platform::AnswerYes);
    const QString failedPath = folder + QStringLiteral("calc-failed.xlsx");
    picker.queueSave(failedPath);
    EXPECT_EQ(page->ImportCompanies(testpaths::SourceDir() + QStringLiteral("/tests/data/workbooks/") + QLatin1String(file)), 0);
    std::vector<QStringList> failed;
    if (computed) {
        EXPECT_EQ(sent("/agent/org/addOrg", "obj"),
                  std::vector<std::string>{
                      R"({"orgs":[{"orgName":"甲公司","dutyNo":"91110000100000000X","address":"地址一","mobile":"010-12345678",)"
                      R"("openingBank":"工商银行","accountNo":"6225880012345678","mome":""},)"
                      R"({"orgName":"乙公司","dutyNo":"91110000100000001X","address":"地址二","mobile":"","openingBank":"建设银行",)"
                      R"("accountNo":"","mome":""}]})"});
        const QString check = QByteArray(file).endsWith(".xlsx") ? QStringLiteral("=IF(LEN(F3)>30,\"账号过长\",\"\")") : QString();
        failed = {{"丙公司", "91110000100000002X", "地址三", "", "农业银行", "622,588,001,234,567", check, grouped}};
    } else {
        EXPECT_TRUE(server.requestsFor("/agent/org/addOrg").empty());
        // Each check goes back as a formula reading its new row.
        const auto check = [](int row) { return QStringLiteral("=IF(LEN(F%1)>30,\"账号过长\",\"\")").arg(row); };
        failed = {{"甲公司", "91110000100000000X", "地址一", "010-12345678", "工商银行", "6225880012345678", check(3),
                   "备注（单元格G4）" + uncomputed},
                  {"乙公司", "91110000100000001X", "地址二", "", "建设银行", "", check(4), "备注（单元格G5）" + uncomputed},
                  {"丙公司", "91110000100000002X", "地址三", "", "农业银行", "622,588,001,234,567", check(5),
                   "备注（单元格G6）" + uncomputed}};
    }
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("公司录入失败%1条,失败数据是否导出Excel?").arg(failed.size())});
    EXPECT_EQ(FailedRows(failedPath, 8), NamedWhereGivenBack(failed));
}

TEST_F(UsersPageImportTest, XlsxWriterFormulasToBeComputedOnOpeningRefuseTheirRowsAndComeBackAsWritten)
{
    importCalcCompanies("xlsxwriter-calc-companies.xlsx");
}

TEST_F(UsersPageImportTest, LibreOfficeXlsFormulasGivingTheEmptyTextSendTheirRows)
{
    importCalcCompanies("libreoffice-calc-companies.xls");
}

TEST_F(UsersPageImportTest, LibreOfficeXlsxFormulasGivingTheEmptyTextSendTheirRows)
{
    importCalcCompanies("libreoffice-calc-companies.xlsx");
}

TEST_F(UsersPageImportTest, GnumericXlsFormulasGivingTheEmptyTextSendTheirRows)
{
    importCalcCompanies("gnumeric-calc-companies.xls");
}

// Numbers in formats that scale them are sent as LibreOffice shows them (the .csv it saved of
// each workbook); a format whose "!" programs show differently (LibreOffice's own files hold it
// escaped, which every program then shows, though the user did not mean it), and an exponent,
// are refused naming the cell and the format, the number going back to the failed-rows
// workbook. An account
// number and a mobile number shown as a sum of money (a currency or an accounting format) are
// refused alike, naming the cell and what it shows: neither is taken as its bare digits.
void UsersPageImportTest::importFormatCases(const char* files)
{
    signIn(admintest::kAdmin);
    const auto page = openPage();
    const QString companies = QString::fromLatin1(files).arg(QStringLiteral("companies"));
    const std::string what = companies.toStdString();
    const QList<QStringList> shown = testsupport::LibreOfficeShown(companies);
    ASSERT_EQ(shown.size(), 11) << what;
    messages.queueAnswer(platform::AnswerYes);
    const QString failedCompanies = folder + QStringLiteral("formats-companies.xlsx");
    picker.queueSave(failedCompanies);
    EXPECT_EQ(page->ImportCompanies(testpaths::SourceDir() + QStringLiteral("/tests/data/workbooks/") + companies), 0) << what;
    const std::vector<std::string> orgs = sent("/agent/org/addOrg", "obj");
    ASSERT_EQ(orgs.size(), 1u) << what;
    QList<QStringList> sentAddresses;
    for (const QJsonValue& org : QJsonDocument::fromJson(QByteArray::fromStdString(orgs.front())).object()["orgs"].toArray())
        sentAddresses << QStringList{org["orgName"].toString(), org["address"].toString()};
    QList<QStringList> shownAddresses;
    for (const int row : {3, 5, 6, 7})
        shownAddresses << QStringList{shown[row][0], shown[row][2]};
    EXPECT_EQ(sentAddresses, shownAddresses) << what;
    const QList<QStringList> addresses{{"甲公司", "12.35万元"}, {"丙公司", "12,345.7千"}, {"丁公司", "12345.6780万"}, {"戊公司", "500.0万"}};
    EXPECT_EQ(sentAddresses, addresses) << what;

    const auto formatReason = [](const char* cell, const QString& code) {
        return QStringLiteral("公司地址（单元格%1）的数字格式“%2”无法准确读取，请将单元格设为文本格式后重新填写").arg(QLatin1String(cell), code);
    };
    const auto shownAsMoney = [](const QString& column, const char* cell, const QString& text) {
        return QStringLiteral("%1（单元格%2）是显示为“%3”的数字：%1只能填写数字，请将单元格设为文本格式，不带货币符号和分隔符填写后重新导入")
            .arg(column, QLatin1String(cell), text);
    };
    platform::SpreadsheetReader workbook;
    ASSERT_TRUE(workbook.load(testpaths::SourceDir() + QStringLiteral("/tests/data/workbooks/") + companies));
    const QString account = shown[9][5].trimmed();
    const QString accounting = shown[10][5].trimmed();
    std::vector<QStringList> failed{
                  {"己公司", "91110000100000005X", "1234", "", "", "", "", formatReason("C9", QStringLiteral("0.00E+00"))},
                  {"庚公司", "91110000100000006X", "地址七", "", "建设银行", account, "", shownAsMoney("开户行账号", "F10", account)},
                  {"辛公司", "91110000100000007X", "地址八", "", "农业银行", accounting, "", shownAsMoney("开户行账号", "F11", accounting)}};
    failed.insert(failed.begin(), {"乙公司", "91110000100000001X", "5000000", "010-12345678", "工商银行", "6225880012345678", "",
                                   formatReason("C5", workbook.sheet().cell(4, 2).formatCode)});
    EXPECT_EQ(FailedRows(failedCompanies, 8), NamedWhereGivenBack(failed)) << what;
    EXPECT_TRUE(workbook.sheet().cell(4, 2).formatCode.contains(u'!')) << what;
    // Imported again unchanged, a number in a format that cannot be shown is refused again for
    // its format: it went back in that format, not as its plain number.
    const auto [sentAgain, failedAgain] = importCompanies(*page, failedCompanies, folder + QStringLiteral("formats-companies-again.xlsx"));
    ASSERT_EQ(failedAgain.size(), failed.size()) << what;
    for (std::size_t i = 0; i < failed.size(); ++i) {
        if (!failed[i].back().startsWith(QStringLiteral("公司地址")))
            continue;
        EXPECT_EQ(failedAgain[i].mid(0, 7), failed[i].mid(0, 7)) << what;
        const QString code = failed[i].back().section(u'“', 1).section(u'”', 0, 0);
        EXPECT_EQ(failedAgain[i].back(), formatReason(QByteArray("C" + QByteArray::number(int(i) + 3)).constData(), code)) << what;
    }
    EXPECT_TRUE(account.startsWith(u'¥')) << what;
    // Opened and saved by LibreOffice, which writes the "!" escaped, the number in that format is
    // refused again rather than taken as the text "5000!.0万元".
    if (companies.startsWith(u"xlwt")) {
        QString error;
        const QString saved = testsupport::SavedByLibreOffice(failedCompanies, &error);
        ASSERT_FALSE(saved.isEmpty()) << error.toStdString();
        const auto [sentSaved, failedSaved] = importCompanies(*page, saved, folder + QStringLiteral("formats-companies-saved.xlsx"));
        ASSERT_FALSE(failedSaved.empty()) << what;
        EXPECT_EQ(failedSaved.front().value(0), QStringLiteral("乙公司")) << what;
        EXPECT_TRUE(failedSaved.front().back().startsWith(QStringLiteral("公司地址（单元格C3）的数字格式“0\\!.0")))
            << failedSaved.front().back().toStdString();
        for (const QStringList& row : sentSaved)
            EXPECT_NE(row.value(0), QStringLiteral("乙公司")) << what;
    }

    const QString staff = QString::fromLatin1(files).arg(QStringLiteral("staff"));
    const QList<QStringList> staffShown = testsupport::LibreOfficeShown(staff);
    ASSERT_EQ(staffShown.size(), 6) << what;
    server.clearRequests();
    messages.queueAnswer(platform::AnswerYes);
    const QString failedStaff = folder + QStringLiteral("formats-staff.xlsx");
    picker.queueSave(failedStaff);
    EXPECT_EQ(page->ImportUsers(testpaths::SourceDir() + QStringLiteral("/tests/data/workbooks/") + staff), 0) << what;
    const std::vector<std::string> users = sent("/users/addUser", "obj");
    ASSERT_EQ(users.size(), 1u) << what;
    const QJsonArray sentUsers = QJsonDocument::fromJson(QByteArray::fromStdString(users.front())).object()["users"].toArray();
    ASSERT_EQ(sentUsers.size(), 1) << what;
    EXPECT_EQ(sentUsers[0]["mobile"].toString(), QStringLiteral("13800138002")) << what;
    const QString agency = QStringLiteral("演示代理记账有限公司");
    const QString currencyMobile = staffShown[3][3].trimmed();
    const QString accountingMobile = staffShown[4][3].trimmed();
    EXPECT_EQ(currencyMobile, QStringLiteral("¥13,800,138,000")) << what;
    EXPECT_EQ(FailedRows(failedStaff, 6),
              NamedWhereGivenBack(std::vector<QStringList>{{agency, "财务部", "张三", currencyMobile, "", shownAsMoney("手机号", "D4", currencyMobile)},
                                        {agency, "财务部", "李四", accountingMobile, "", shownAsMoney("手机号", "D5", accountingMobile)}}))
        << what;
}

TEST_F(UsersPageImportTest, XlwtFormatCasesSendWhatLibreOfficeShows)
{
    importFormatCases("xlwt-formats-%1.xls");
}

TEST_F(UsersPageImportTest, XlsxWriterFormatCasesSendWhatLibreOfficeShows)
{
    importFormatCases("xlsxwriter-formats-%1.xlsx");
}

TEST_F(UsersPageImportTest, LibreOfficeXlsFormatCasesSendWhatLibreOfficeShows)
{
    importFormatCases("libreoffice-formats-%1.xls");
}

TEST_F(UsersPageImportTest, LibreOfficeXlsxFormatCasesSendWhatLibreOfficeShows)
{
    importFormatCases("libreoffice-formats-%1.xlsx");
}

TEST_F(UsersPageImportTest, GnumericXlsFormatCasesSendWhatLibreOfficeShows)
{
    importFormatCases("gnumeric-formats-%1.xls");
}

namespace {

// Where a label wrapping its words at any width from 120 to 900 pixels (in the application's
// font) parts one of the names in text (each a pattern): one line per name parted, with the width.
QStringList NamesParted(const QString& text, const QStringList& names)
{
    QStringList parted;
    for (int width = 120; width <= 900; width += 5) {
        QTextLayout layout(text, QApplication::font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        std::vector<int> lineEnds;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lineEnds.push_back(line.textStart() + line.textLength());
        }
        layout.endLayout();
        for (const QString& name : names) {
            for (QRegularExpressionMatchIterator it = QRegularExpression(name).globalMatch(text); it.hasNext();) {
                const QRegularExpressionMatch match = it.next();
                for (const int end : lineEnds) {
                    if (end > match.capturedStart() && end < match.capturedEnd())
                        parted << QStringLiteral("%1 at %2 px").arg(match.captured(), QString::number(width));
                }
            }
        }
    }
    return parted;
}

}  // namespace

// An Excel 95 workbook (Gnumeric's, which LibreOffice opens) is named as such on either import,
// with the formats to save it in, whose names no line break parts; nothing is sent.
TEST_F(UsersPageImportTest, AnExcel95WorkbookIsNamedWithTheFormatsToSaveItIn)
{
    signIn(admintest::kAdmin);
    const auto page = openPage();
    ASSERT_FALSE(testsupport::LibreOfficeShown(QStringLiteral("gnumeric-excel95-companies.xls")).isEmpty());
    for (const bool companies : {true, false}) {
        const QString path = testpaths::SourceDir() + QStringLiteral("/tests/data/workbooks/gnumeric-excel95-%1.xls")
                                                          .arg(companies ? QStringLiteral("companies") : QStringLiteral("staff"));
        server.clearRequests();
        const int before = messages.count();
        picker.queueOpen({path});
        page->button(companies ? CViewUserManage::ButtonImportCompanies : CViewUserManage::ButtonImportUsers)->click();
        ASSERT_EQ(messages.count(), before + 1);
        EXPECT_EQ(messages.texts().back(),
                  QStringLiteral("导入文件读取失败: 文件“%1”是Excel\u00A095或更早版本的工作簿，本程序不能读取，"
                                 "请用表格软件打开后另存为Excel\u00A097-2003工作簿（.xls）或Excel工作簿（.xlsx）再导入。")
                      .arg(QDir::toNativeSeparators(path)));
        EXPECT_EQ(NamesParted(messages.texts().back(), {QStringLiteral("Excel\\s95"), QStringLiteral("Excel\\s97-2003")}), QStringList());
        EXPECT_TRUE(server.requests().empty());
    }
}

TEST_F(UsersPageImportTest, CompanyImportSendsGoodRowsAndWritesTheFailedOnesWithTheServicesReasons)
{
    signIn(admintest::kAdmin);
    const auto page = openPage();
    const QString workbook = fixture(
        QStringLiteral("companies.xlsx"),
        {{"杭州新禾贸易有限公司", "91330100MA2NEW0001", "杭州市滨江区1号", "0571-88880001", "招商银行", "6225880001",
          "首批"},
         {"坏号公司", "9133010000000016", "地址", "电话", "银行", "1", "待核对"},
         {"重复公司", "91330100MA2DEMO101", "", "", "", "", "重复提交"},
         {"宁波\"远帆\"有限公司", "91330200MA2NEW0002"}});
    messages.queueAnswer(platform::AnswerYes);
    picker.queueSave(folder + QStringLiteral("failed.xls"));

    EXPECT_EQ(page->ImportCompanies(workbook), 0);

    // One request with the good rows in workbook order, each value a JSON string.
    EXPECT_EQ(sent("/agent/org/addOrg", "uid"), std::vector<std::string>{"1001"});
    EXPECT_EQ(sent("/agent/org/addOrg", "obj"),
              std::vector<std::string>{
                  R"({"orgs":[{"orgName":"杭州新禾贸易有限公司","dutyNo":"91330100MA2NEW0001","address":"杭州市滨江区1号",)"
                  R"("mobile":"0571-88880001","openingBank":"招商银行","accountNo":"6225880001","mome":"首批"},)"
                  R"({"orgName":"重复公司","dutyNo":"91330100MA2DEMO101","address":"","mobile":"","openingBank":"",)"
                  R"("accountNo":"","mome":"重复提交"},)"
                  R"({"orgName":"宁波\"远帆\"有限公司","dutyNo":"91330200MA2NEW0002","address":"","mobile":"",)"
                  R"("openingBank":"","accountNo":"","mome":""}]})"});

    // The refused row counts with the local one.
    ASSERT_EQ(messages.texts(), QStringList{QStringLiteral("公司录入失败2条,失败数据是否导出Excel?")});
    EXPECT_EQ(messages.requests().front().flags & platform::MsgButtonMask, platform::MsgYesNo);
    EXPECT_EQ(messages.requests().front().caption, QStringLiteral("Talvorium"));
    ASSERT_EQ(picker.saveRequests().size(), 1u);
    EXPECT_EQ(picker.saveRequests().front().proposedName, QStringLiteral("20261213080910.xlsx"));
    EXPECT_TRUE(picker.saveRequests().front().suffixFromFilter);
    EXPECT_EQ(picker.saveRequests().front().filter, QStringLiteral("Excel(*.xlsx)"));

    // Always .xlsx, whatever the chosen name says.
    const QString failed = folder + QStringLiteral("failed.xls");
    platform::SpreadsheetReader reader;
    ASSERT_TRUE(reader.load(failed, platform::SpreadsheetFormat::Xlsx)) << reader.errorString().toStdString();
    const platform::SpreadsheetSheet& sheet = reader.sheet();
    EXPECT_EQ(sheet.name, QStringLiteral("错误数据"));
    EXPECT_EQ(sheet.cell(0, 0).text, CompanyDescription());
    // Every column of the import workbook, the remarks too (refused here or by the service), so the
    // rows can be mended and imported again; the reason after them.
    EXPECT_EQ(RowTexts(sheet, 1, 8), (QStringList{"公司名称*", "纳税人识别号*", "公司地址", "电话", "开户行", "开户行账号",
                                                  "备注", "错误原因"}));
    EXPECT_EQ(RowTexts(sheet, 2, 8), (QStringList{"坏号公司", "9133010000000016", "地址", "电话", "银行", "1", "待核对",
                                                  "纳税人识别号格式不正确"}));
    EXPECT_EQ(RowTexts(sheet, 3, 8),
              (QStringList{"重复公司", "91330100MA2DEMO101", "", "", "", "", "重复提交", "税号已存在"}));
    EXPECT_EQ(sheet.lastRow(), 3);
    EXPECT_EQ(sheet.lastColumn(), 7);
    const auto layout = testsupport::XlsxSheetLayout::Read(failed);
    ASSERT_TRUE(layout.error.isEmpty()) << layout.error.toStdString();
    EXPECT_EQ(layout.mergedRanges, QStringList{QStringLiteral("A1:H1")});
    EXPECT_EQ(layout.rowHeights, (QMap<int, double>{{0, 110.0}}));
    // The description, and the reasons.
    EXPECT_EQ(layout.wrappedCells, (QSet<QString>{QStringLiteral("A1"), QStringLiteral("H3"), QStringLiteral("H4")}));

    // The page lists the new companies, and staff imports find them in the configuration.
    EXPECT_GE(RowOf(*page->companyList(), kCompanyNameColumn, QStringLiteral("杭州新禾贸易有限公司")), 0);
    EXPECT_GE(RowOf(*page->companyList(), kCompanyNameColumn, QStringLiteral("宁波\"远帆\"有限公司")), 0);
    EXPECT_TRUE(std::any_of(theConfig.m_vecCompany.begin(), theConfig.m_vecCompany.end(), [](const CompanyInfo& c) {
        return c.orgName == QStringLiteral("杭州新禾贸易有限公司");
    }));
}

TEST_F(UsersPageImportTest, StaffImportSendsTheWorkbooksCompanyAndCountsRefusedUsers)
{
    signIn(admintest::kAdmin);
    const auto page = openPage();
    const QString agency = QStringLiteral("演示代理记账有限公司");
    const QString workbook =
        fixture(QStringLiteral("staff.xls"), {{agency, "记账一部", "新员工", "13811112222", "new@demo.example"},
                                              {agency, QVariant(), "缺部门", "13811113333"},
                                              {agency, "记账二部", "重复", "13900000002"}});
    messages.queueAnswer(platform::AnswerNo);

    EXPECT_EQ(page->ImportUsers(workbook), 0);

    EXPECT_EQ(sent("/users/addUser", "obj"),
              std::vector<std::string>{
                  R"({"orgId":100,"users":[{"department":"记账一部","email":"new@demo.example","mobile":"13811112222",)"
                  R"("name":"新员工","quota":"{}","userRole":"财务权限"},{"department":"记账二部","email":"",)"
                  R"("mobile":"13900000002","name":"重复","quota":"{}","userRole":"财务权限"}]})"
                  "\n"});
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("员工录入失败2条,失败数据是否导出Excel?")});
    EXPECT_TRUE(picker.saveRequests().empty());  // 否 writes nothing
    // The department lists and the user list were read again.
    EXPECT_FALSE(server.requestsFor("/users/getDepartments").empty());
    EXPECT_GE(RowOf(*page->userList(), kUserNameColumn, QStringLiteral("新员工")), 0);
}

TEST_F(UsersPageImportTest, FailedStaffWorkbookAndAnUnwritableTarget)
{
    signIn(admintest::kAdmin);
    const auto page = openPage();
    UserInfo user;
    user.orgName = QStringLiteral("演示代理记账有限公司");
    user.department = QStringLiteral("记账一部");
    user.name = QStringLiteral("重复");
    user.mobile = QStringLiteral("13900000002");
    user.email = QStringLiteral("a@b.c");
    const QString path = folder + QStringLiteral("staff-failed.xlsx");
    ASSERT_EQ(page->WriteFailedUsers({user}, {QStringLiteral("手机号已存在")}, path), 0);
    platform::SpreadsheetReader reader;
    ASSERT_TRUE(reader.load(path));
    EXPECT_EQ(reader.sheet().cell(0, 0).text, StaffDescription());
    EXPECT_EQ(RowTexts(reader.sheet(), 1, 6), StaffTitles() << QStringLiteral("错误原因"));
    EXPECT_EQ(RowTexts(reader.sheet(), 2, 6), (QStringList{"演示代理记账有限公司", "记账一部", "重复", "13900000002",
                                                           "a@b.c", "手机号已存在"}));
    EXPECT_EQ(testsupport::XlsxSheetLayout::Read(path).mergedRanges, QStringList{QStringLiteral("A1:F1")});
    EXPECT_EQ(messages.count(), 0);

    // A failed write is said, not passed off as done.
    EXPECT_EQ(page->WriteFailedCompanies({CompanyInfo()}, {QStringLiteral("x")}, folder + "no/such/folder.xlsx"), -1);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.texts().front().startsWith(QStringLiteral("导出文件写入失败: ")));
    EXPECT_EQ(messages.requests().front().flags & platform::MsgIconMask, platform::MsgIconError);
}

// A request the service refuses as a whole names its rows and the service's message before the
// offer, which counts them with the rows refused before sending: they come back with the others.
TEST_F(UsersPageImportTest, RequestFailingAsAWholeShowsItsMessageBeforeTheOffer)
{
    signIn(admintest::kAdmin);
    const auto page = openPage();
    const admintest::WorkbookRows companyRows = {{"好公司", "91330100MA2NEW0009"}, {QVariant(), "x"}};
    server.queueAnswer("/agent/org/addOrg", ScriptedAnswer::Json(R"({"code":1010,"msg":"企业数据格式错误"})"));
    EXPECT_EQ(page->ImportCompanies(fixture(QStringLiteral("c.xlsx"), companyRows)), 0);
    const QString gaveBack = QStringLiteral("导出的失败数据中包含这些行，错误原因列注明了结果。");
    ASSERT_EQ(messages.texts(), (QStringList{QStringLiteral("服务拒绝了工作表第3行的1条公司，没有添加：企业数据格式错误。") + gaveBack,
                                             QStringLiteral("公司录入失败2条,失败数据是否导出Excel?")}));
    EXPECT_EQ(messages.requests().front().flags & platform::MsgIconMask, platform::MsgIconError);

    const admintest::WorkbookRows staffRows = {{"演示代理记账有限公司", "记账一部", "甲", "13811110000"}};
    server.queueAnswer("/users/addUser", ScriptedAnswer::Json(R"({"code":1003,"msg":"没有权限"})"));
    EXPECT_EQ(page->ImportUsers(fixture(QStringLiteral("s.xlsx"), staffRows)), 0);
    EXPECT_EQ(messages.texts().mid(2), (QStringList{QStringLiteral("服务拒绝了工作表第3行的1条员工，没有添加：没有权限。") + gaveBack,
                                                    QStringLiteral("员工录入失败1条,失败数据是否导出Excel?")}));
}

TEST_F(UsersPageImportTest, HeadingRowsAloneSendAndOfferNothing)
{
    signIn(admintest::kAdmin);
    const auto page = openPage();
    const QString headings = fixture(QStringLiteral("headings.xlsx"), {});

    picker.queueOpen({headings});
    page->button(CViewUserManage::ButtonImportCompanies)->click();
    ASSERT_EQ(picker.openRequests().size(), 1u);
    EXPECT_EQ(picker.openRequests().front().filter, QStringLiteral("Excel Files (*.xlsx)"));
    EXPECT_TRUE(server.requestsFor("/agent/org/addOrg").empty());
    EXPECT_FALSE(server.requestsFor("/agent/org/getOrgs").empty());  // the page still refreshes

    picker.queueOpen({headings});
    page->button(CViewUserManage::ButtonImportUsers)->click();
    EXPECT_TRUE(server.requestsFor("/users/addUser").empty());
    EXPECT_EQ(messages.count(), 0);
}

// A workbook the reader refuses ends either import with one box naming the file and saying why in
// Chinese (no Latin letter but the file's name), and nothing reaches the service: neither rows nor
// the refresh of the lists.
TEST_F(UsersPageImportTest, ARefusedWorkbookIsNamedInOneBoxAndNothingIsSent)
{
    signIn(admintest::kAdmin);
    const auto page = openPage();
    const auto writeBytes = [this](const QString& name, const QByteArray& bytes) {
        QFile file(folder + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    // One compressible text of a million characters shared by 40 cells: far more text than a
    // file of a few kilobytes may bring.
    QByteArray sharedCells;
    for (int row = 3; row <= 42; ++row)
        sharedCells += "<row r=\"" + QByteArray::number(row) + "\"><c r=\"A" + QByteArray::number(row) +
                       "\" t=\"s\"><v>0</v></c></row>";
    const QString textBomb = folder + QStringLiteral("text-bomb.xlsx");
    ASSERT_TRUE(testsupport::HandMadeXlsx::WithSheetData(sharedCells, "<si><t>" + QByteArray(1000000, 'x') + "</t></si>")
                    .write(textBomb));
    const QString workbook = fixture(QStringLiteral("good.xlsx"), {{"好公司", "91330100MA2NEW0009"}});
    // A pipe named as a workbook: no ordinary file, which exists all the same.
    const QString pipe = folder + QStringLiteral("pipe.xlsx");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    struct Case
    {
        const char* what;
        QString path;
        QString why;
    };
    const std::vector<Case> cases = {
        {"text, not a workbook", writeBytes(QStringLiteral("text.xlsx"), "not a workbook"), QStringLiteral("不是表格工作簿")},
        {"cut in half", writeBytes(QStringLiteral("cut.xlsx"), FileBytes(workbook).left(FileBytes(workbook).size() / 2)),
         QStringLiteral("已损坏或不完整")},
        {"too much text for its size", textBomb, QStringLiteral("数据过多")},
        {"gone before it was read", folder + QStringLiteral("gone.xlsx"), QStringLiteral("不存在或无法打开")},
        {"a pipe", pipe, QStringLiteral("不是普通文件")},
    };
    for (const Case& c : cases) {
        for (const bool companies : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (companies ? " (companies)" : " (staff)"));
            const int before = messages.count();
            server.clearRequests();
            picker.queueOpen({c.path});
            page->button(companies ? CViewUserManage::ButtonImportCompanies : CViewUserManage::ButtonImportUsers)->click();
            ASSERT_EQ(messages.count(), before + 1);
            const QString text = messages.texts().back();
            EXPECT_TRUE(text.startsWith(QStringLiteral("导入文件读取失败: "))) << text.toStdString();
            EXPECT_TRUE(text.contains(QDir::toNativeSeparators(c.path))) << text.toStdString();
            EXPECT_TRUE(text.contains(c.why)) << text.toStdString();
            EXPECT_FALSE(QString(text).remove(QDir::toNativeSeparators(c.path)).contains(QRegularExpression(QStringLiteral("[A-Za-z]"))))
                << text.toStdString();
            EXPECT_EQ(messages.requests().back().flags & platform::MsgIconMask, platform::MsgIconError);
            EXPECT_EQ(companies ? page->ImportCompanies(c.path) : page->ImportUsers(c.path), -1);
            EXPECT_EQ(messages.count(), before + 2);
            EXPECT_TRUE(server.requests().empty());
            EXPECT_TRUE(picker.saveRequests().empty());
        }
    }
}

TEST_F(UsersPageImportTest, TemplateDownloadsWriteOnlyWhatIsAWorkbook)
{
    signIn(admintest::kAdmin);
    const auto page = openPage();
    const QString staff = folder + QStringLiteral("员工录入模板.xlsx");
    const QString companies = folder + QStringLiteral("代账公司录入模板.xlsx");
    picker.queueSave(staff);
    page->button(CViewUserManage::ButtonUserTemplate)->click();
    picker.queueSave(companies);
    page->button(CViewUserManage::ButtonCompanyTemplate)->click();
    ASSERT_EQ(picker.saveRequests().size(), 2u);
    EXPECT_EQ(picker.saveRequests()[0].proposedName, QStringLiteral("员工录入模板.xlsx"));
    EXPECT_EQ(picker.saveRequests()[1].proposedName, QStringLiteral("代账公司录入模板.xlsx"));
    EXPECT_EQ(sent("/download/excelTemplateDynamic", "platform"), std::vector<std::string>{"5"});
    EXPECT_EQ(messages.count(), 0);
    platform::SpreadsheetReader reader;
    ASSERT_TRUE(reader.load(staff)) << reader.errorString().toStdString();
    EXPECT_EQ(reader.sheet().cell(0, 0).text, StaffDescription());
    EXPECT_EQ(RowTexts(reader.sheet(), 1, 5), StaffTitles());
    ASSERT_TRUE(reader.load(companies)) << reader.errorString().toStdString();
    EXPECT_EQ(reader.sheet().cell(0, 0).text, CompanyDescription());
    EXPECT_EQ(RowTexts(reader.sheet(), 1, 7), CompanyTitles());

    // An error answer with status 200, and a missing template: the chosen file stays as it was.
    const QByteArray before = FileBytes(staff);
    server.queueAnswer("/download/excelTemplate", ScriptedAnswer::Json(R"({"code":500,"msg":"模板不存在"})"));
    picker.queueSave(staff);
    page->OnDownloadUserTemplate();
    server.queueAnswer("/download/excelTemplateDynamic", ScriptedAnswer::Raw("not found", 404));
    const QString absent = folder + QStringLiteral("absent.xlsx");
    picker.queueSave(absent);
    page->OnDownloadCompanyTemplate();
    EXPECT_EQ(FileBytes(staff), before);
    EXPECT_FALSE(QFile::exists(absent));
    ASSERT_EQ(messages.texts(), QStringList(2, QStringLiteral("网络异常！下载失败！")));
    for (const platform::MessageRequest& request : messages.requests()) {
        EXPECT_EQ(request.caption, QStringLiteral("下载失败提示"));
        EXPECT_EQ(request.flags & platform::MsgIconMask, platform::MsgIconWarning);
    }
    // Nothing is left in the private temporary folder.
    EXPECT_TRUE(QDir(theCommonTool.GetTempWorkPath()).entryList({QStringLiteral("template-*")}).isEmpty());

    // A cancelled choice asks nothing.
    server.clearRequests();
    page->OnDownloadUserTemplate();
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace

namespace {

// The members of each object of the array named list in every request of path's field obj.
std::vector<QStringList> SentObjects(const std::vector<std::string>& bodies, const char* list, const QStringList& members)
{
    std::vector<QStringList> objects;
    for (const std::string& body : bodies) {
        for (const QJsonValue& object : QJsonDocument::fromJson(QByteArray::fromStdString(body)).object()[QLatin1String(list)].toArray()) {
            QStringList values;
            for (const QString& member : members)
                values << object[member].toString();
            objects.push_back(values);
        }
    }
    return objects;
}

// The rows one per line, their cells between bars: readable where rows differ.
std::string Lines(const std::vector<QStringList>& rows)
{
    std::string lines;
    for (const QStringList& row : rows)
        lines += row.join(QLatin1Char('|')).toStdString() + '\n';
    return lines;
}

// Every text sent that begins with "=": none may, a formula's text is no value.
bool SendsAFormulaText(const std::vector<QStringList>& sent)
{
    for (const QStringList& values : sent) {
        for (const QString& value : values) {
            if (value.startsWith(QLatin1Char('=')))
                return true;
        }
    }
    return false;
}

}  // namespace

std::pair<std::vector<QStringList>, std::vector<QStringList>>
UsersPageImportTest::importCompanies(CViewUserManage& page, const QString& path, const QString& failedPath)
{
    server.clearRequests();
    messages.queueAnswer(platform::AnswerYes);
    picker.queueSave(failedPath);
    EXPECT_EQ(page.ImportCompanies(path), 0) << path.toStdString();
    return {SentObjects(sent("/agent/org/addOrg", "obj"), "orgs", {"orgName", "mobile", "openingBank", "mome"}),
            QFile::exists(failedPath) ? FailedRows(failedPath, 8) : std::vector<QStringList>()};
}

std::pair<std::vector<QStringList>, std::vector<QStringList>>
UsersPageImportTest::importStaff(CViewUserManage& page, const QString& path, const QString& failedPath)
{
    server.clearRequests();
    messages.queueAnswer(platform::AnswerYes);
    picker.queueSave(failedPath);
    EXPECT_EQ(page.ImportUsers(path), 0) << path.toStdString();
    return {SentObjects(sent("/users/addUser", "obj"), "users", {"name", "department", "mobile"}),
            QFile::exists(failedPath) ? FailedRows(failedPath, 6) : std::vector<QStringList>()};
}

namespace {

// The number cell of a failed-rows workbook at reference (such as "D3") holds value, shown
// through the format of that code.
void ExpectNumberIn(const QString& path, const QString& reference, double value, const QString& formatCode)
{
    platform::SpreadsheetReader reader;
    ASSERT_TRUE(reader.load(path, platform::SpreadsheetFormat::Xlsx)) << reader.errorString().toStdString();
    const platform::SpreadsheetCell& cell = reader.sheet().cell(reference.mid(1).toInt() - 1, reference.front().unicode() - u'A');
    EXPECT_EQ(cell.kind, platform::CellKind::Number) << reference.toStdString();
    EXPECT_EQ(cell.number, value) << reference.toStdString();
    EXPECT_EQ(cell.formatCode, formatCode) << reference.toStdString();
}

// Every text of the failed-rows workbook, its titles too, shows whole (in the workbook's default
// font, Calibri 11): in its column on one line, the reason (the last) wrapped over lines in a
// column no wider than reads at a glance.
void ExpectColumnsShowEverything(const QString& path, std::vector<QStringList> rows, const QStringList& titles)
{
    const testsupport::XlsxSheetLayout layout = testsupport::XlsxSheetLayout::Read(path);
    ASSERT_TRUE(layout.error.isEmpty()) << layout.error.toStdString();
    const int reasonColumn = int(titles.size()) - 1;
    // A program that saves the workbook again may round the width up a little.
    EXPECT_LE(layout.columnWidths.value(reasonColumn, 8.43), platform::SpreadsheetWriter::kReadableWidth + 1) << path.toStdString();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].size() <= reasonColumn)
            continue;
        EXPECT_TRUE(layout.wrappedCells.contains(platform::SpreadsheetCellName(kFirstDataRow + int(i), reasonColumn)))
            << path.toStdString() << ": " << rows[i][reasonColumn].toStdString();
        rows[i][reasonColumn].clear();
    }
    rows.insert(rows.begin(), titles);
    QFont calibri(QStringLiteral("Calibri"));
    calibri.setPointSizeF(11);
    EXPECT_EQ(testsupport::TextsCutOff(layout, rows, calibri), QStringList()) << path.toStdString();
}

}  // namespace

// Refused formulas go back to the failed-rows workbook as formulas (a formula reading another
// sheet, which cannot compute there, as its text with a note), a Boolean as a Boolean; imported
// again unchanged, every row is refused again for what it was and nothing is sent; saved by
// LibreOffice, which computes the formulas, the rows are sent with the values computed and no
// formula's text. A telephone merged over 电话 and 开户行 is the telephone alone.
void UsersPageImportTest::importRefusedCells(const char* writer, const char* extension)
{
    signIn(admintest::kAdmin);
    const auto page = openPage();
    const std::string what = std::string(writer) + "." + extension;
    const QString cases = testpaths::SourceDir() + QStringLiteral("/tests/data/workbooks/%1-refused-%2.%3");
    const QString uncomputed = QStringLiteral("是没有计算结果的公式：工作簿未保存公式的值，请用Excel、WPS等表格程序打开并保存后重新导入");
    const QString otherSheet = QStringLiteral("=其他!A1");
    // Opening the workbook given back cannot compute it: the reason asks for what can help.
    const QString otherSheetReason =
        QStringLiteral("公司地址（单元格C7）是没有计算结果的公式，它读取了本行以外的单元格、其他工作表或名称，无法写回为公式，"
                       "已写成公式的文字：请填写它的值后重新导入，或用Excel、WPS等表格程序打开并保存原来的工作簿后重新导入原来的工作簿");
    const QString asText = QStringLiteral("公司地址（单元格C7）“=其他!A1”是写成文字的公式，请填写它的值，或改正后写成公式重新导入");
    const QString boolean = QStringLiteral("是逻辑值TRUE，请填写文字、数字或日期");
    const QString nameFormula = QStringLiteral("=\"丁\"&\"公司\"");
    const QString checkFormula = QStringLiteral("=IF(LEN(F6)>30,\"账号过长\",\"\")");
    const QString remarksFormula = QStringLiteral("=IF(1,\"\",\"x\")");

    const QString failedPath = folder + QStringLiteral("refused-companies-%1-%2.xlsx").arg(writer, extension);
    const auto [sent, failed] = importCompanies(*page, cases.arg(writer, QStringLiteral("companies"), extension), failedPath);
    EXPECT_EQ(sent, (std::vector<QStringList>{{"壬公司", "010-12345678", "", ""}})) << what;
    const std::vector<QStringList> expectedFailed{
        {nameFormula, "91110000100000004X", "地址九", "", "", "", "", "公司名称（单元格A3）" + uncomputed},
        {"戊公司", "91110000100000005X", "地址五", "=13800138000+1", "", "", "", "电话（单元格D4）" + uncomputed},
        {"己公司", "91110000100000006X", "地址六", "", "", "", remarksFormula, "备注（单元格G5）" + uncomputed},
        {"庚公司", "91110000100000007X", "地址七", "", "工商银行", "6225880012345678", checkFormula, "备注（单元格G6）" + uncomputed},
        {"辛公司", "91110000100000008X", otherSheet, "", "", "", "", otherSheetReason},
        {"癸公司", "91110000100000010X", "地址十", "", "TRUE", "", "", "开户行（单元格E8）" + boolean}};
    EXPECT_EQ(Lines(failed), Lines(expectedFailed)) << what;
    const QStringList companyTitles = ImportWorkbookLayout::CompanyTitles() << ImportWorkbookLayout::ReasonTitle();
    ExpectColumnsShowEverything(failedPath, failed, companyTitles);

    // Unchanged: the same rows refused for the same reasons (the cells named where they now
    // stand, as in the workbook given back), the formula written as text for being one; nothing sent.
    const QString againPath = folder + QStringLiteral("refused-companies-again-%1-%2.xlsx").arg(writer, extension);
    const auto [sentAgain, failedAgain] = importCompanies(*page, failedPath, againPath);
    EXPECT_TRUE(sentAgain.empty()) << what;
    std::vector<QStringList> expectedAgain = expectedFailed;
    expectedAgain[4].back() = asText;
    EXPECT_EQ(Lines(failedAgain), Lines(expectedAgain)) << what;

    if (!testsupport::HasLibreOffice()) {
        ADD_FAILURE() << "LibreOffice (soffice) is needed to open the failed-rows workbook";
        return;
    }
    QString error;
    const QString saved = testsupport::SavedByLibreOffice(failedPath, &error);
    ASSERT_FALSE(saved.isEmpty()) << error.toStdString();
    // Computed, the telephone shows all its digits.
    ExpectColumnsShowEverything(saved, FailedRows(saved, 8), companyTitles);
    const auto [sentComputed, failedComputed] =
        importCompanies(*page, saved, folder + QStringLiteral("refused-companies-lo-%1-%2.xlsx").arg(writer, extension));
    EXPECT_EQ(sentComputed, (std::vector<QStringList>{{"丁公司", "", "", ""},
                                                      {"戊公司", "13800138001", "", ""},
                                                      {"己公司", "", "", ""},
                                                      {"庚公司", "", "工商银行", ""}}))
        << what;
    // Named where they stand in the workbook given back again.
    ASSERT_EQ(failedComputed.size(), 2u) << what;
    EXPECT_EQ(failedComputed[0].back(), QString(asText).replace(QStringLiteral("C7"), QStringLiteral("C3"))) << what;
    EXPECT_EQ(failedComputed[1].back(), "开户行（单元格E4）" + boolean) << what;

    // The staff: a department by formula.
    const QString agency = QStringLiteral("演示代理记账有限公司");
    const QString failedStaffPath = folder + QStringLiteral("refused-staff-%1-%2.xlsx").arg(writer, extension);
    const auto [sentStaff, failedStaff] = importStaff(*page, cases.arg(writer, QStringLiteral("staff"), extension), failedStaffPath);
    EXPECT_EQ(sentStaff, (std::vector<QStringList>{{"张三", "财务部", "13800138000"}})) << what;
    const std::vector<QStringList> expectedStaff{{agency, "=IF(1=1,\"行政部\",\"\")", "赵六", "13700137001", "zhao@example.com",
                                                  "部门名称（单元格B3）" + uncomputed}};
    EXPECT_EQ(Lines(failedStaff), Lines(expectedStaff)) << what;
    const auto [sentStaffAgain, failedStaffAgain] =
        importStaff(*page, failedStaffPath, folder + QStringLiteral("refused-staff-again-%1-%2.xlsx").arg(writer, extension));
    EXPECT_TRUE(sentStaffAgain.empty()) << what;
    EXPECT_EQ(Lines(failedStaffAgain), Lines(expectedStaff)) << what;
    const QString savedStaff = testsupport::SavedByLibreOffice(failedStaffPath, &error);
    ASSERT_FALSE(savedStaff.isEmpty()) << error.toStdString();
    const auto [sentStaffComputed, failedStaffComputed] =
        importStaff(*page, savedStaff, folder + QStringLiteral("refused-staff-lo-%1-%2.xlsx").arg(writer, extension));
    EXPECT_EQ(sentStaffComputed, (std::vector<QStringList>{{"赵六", "行政部", "13700137001"}})) << what;
    EXPECT_FALSE(SendsAFormulaText(sentStaffComputed));
    EXPECT_FALSE(SendsAFormulaText(sentComputed));
}

TEST_F(UsersPageImportTest, OpenpyxlRefusedCellsGoBackAsWrittenAndAreRefusedAgainUnchanged)
{
    importRefusedCells("openpyxl", "xlsx");
}

TEST_F(UsersPageImportTest, XlwtRefusedCellsGoBackAsWrittenAndAreRefusedAgainUnchanged)
{
    importRefusedCells("xlwt", "xls");
}

// Remarks checking the account by one formula Excel filled down (a shared formula, XlsxWriter's
// workbook marked to be computed when opened): each row's formula goes back moved to its row,
// never empty.
TEST_F(UsersPageImportTest, AFormulaFilledDownGoesBackInEveryRow)
{
    signIn(admintest::kAdmin);
    const auto page = openPage();
    const QString uncomputed = QStringLiteral("是没有计算结果的公式：工作簿未保存公式的值，请用Excel、WPS等表格程序打开并保存后重新导入");
    const auto [sent, failed] = importCompanies(
        *page, testpaths::SourceDir() + QStringLiteral("/tests/data/workbooks/xlsxwriter-shared-companies.xlsx"),
        folder + QStringLiteral("shared-failed.xlsx"));
    EXPECT_TRUE(sent.empty());
    const auto check = [](int row) { return QStringLiteral("=IF(LEN(F%1)>30,\"账号过长\",\"\")").arg(row); };
    EXPECT_EQ(failed, (std::vector<QStringList>{
                          {"甲公司", "91110000100000000X", "", "", "", "6225880012345678", check(3), "备注（单元格G3）" + uncomputed},
                          {"乙公司", "91110000100000001X", "", "", "", "", check(4), "备注（单元格G4）" + uncomputed},
                          {"丙公司", "91110000100000002X", "", "", "", "6225880012345679", check(5), "备注（单元格G5）" + uncomputed}}));
}


// A mobile or an account number a format shows as other than its digits (scaled to "万", with a
// ¥ sign and separators) is refused; the failed-rows workbook gives it back as that number in its
// format, each reason naming the cell where its row now stands and every column wide enough to
// show what it holds: imported again unchanged, each row is refused again for the same reason.
void UsersPageImportTest::importFormattedNumbers(const char* writer, const char* extension)
{
    signIn(admintest::kAdmin);
    const auto page = openPage();
    const std::string what = std::string(writer) + "." + extension;
    const QString cases = testpaths::SourceDir() + QStringLiteral("/tests/data/workbooks/%1-formatted-%2.%3");
    const QString agency = QStringLiteral("演示代理记账有限公司");

    const QString staffPath = folder + QStringLiteral("formatted-staff-%1-%2.xlsx").arg(writer, extension);
    const auto [sentStaff, failedStaff] = importStaff(*page, cases.arg(writer, QStringLiteral("staff"), extension), staffPath);
    EXPECT_EQ(sentStaff, (std::vector<QStringList>{{"张三", "财务部", "13800138000"}})) << what;
    ASSERT_EQ(failedStaff.size(), 2u) << what;
    EXPECT_EQ(failedStaff[0].mid(0, 5), (QStringList{agency, "财务部", "钱七", "13701.00万", "qian@example.com"})) << what;
    // The advice names what the format adds, and asks for the whole number where it shows other digits.
    EXPECT_EQ(failedStaff[0][5], QStringLiteral("手机号（单元格D3）是显示为“13701.00万”的数字：手机号只能填写数字，"
                                                "请将单元格设为文本格式，按完整的号码不带小数点和单位填写后重新导入"));
    EXPECT_EQ(failedStaff[1].mid(0, 5), (QStringList{agency, "财务部", "孙八", "¥13,800,138,000", "sun@example.com"})) << what;
    EXPECT_EQ(failedStaff[1][5], QStringLiteral("手机号（单元格D4）是显示为“¥13,800,138,000”的数字：手机号只能填写数字，"
                                                "请将单元格设为文本格式，不带货币符号和分隔符填写后重新导入"));
    ExpectNumberIn(staffPath, QStringLiteral("D3"), 13701000011, QStringLiteral("0.00,,\"万\""));
    ExpectNumberIn(staffPath, QStringLiteral("D4"), 13800138000, QStringLiteral("\"¥\"#,##0"));
    ExpectColumnsShowEverything(staffPath, failedStaff, ImportWorkbookLayout::StaffTitles() << ImportWorkbookLayout::ReasonTitle());
    const auto [sentStaffAgain, failedStaffAgain] =
        importStaff(*page, staffPath, folder + QStringLiteral("formatted-staff-again-%1-%2.xlsx").arg(writer, extension));
    EXPECT_TRUE(sentStaffAgain.empty()) << what;
    EXPECT_EQ(Lines(failedStaffAgain), Lines(failedStaff)) << what;

    const QString companiesPath = folder + QStringLiteral("formatted-companies-%1-%2.xlsx").arg(writer, extension);
    const auto [sent, failed] = importCompanies(*page, cases.arg(writer, QStringLiteral("companies"), extension), companiesPath);
    EXPECT_EQ(sent, (std::vector<QStringList>{{"寅公司", "010-12345678", "", ""}})) << what;
    ASSERT_EQ(failed.size(), 2u) << what;
    EXPECT_EQ(failed[0].mid(0, 6), (QStringList{"子公司", "91110000100000011X", "地址十一", "", "工商银行", "¥6,222,000,011,116,666"}));
    EXPECT_TRUE(failed[0][7].startsWith(QStringLiteral("开户行账号（单元格F3）是显示为“¥6,222,000,011,116,666”的数字"))) << failed[0][7].toStdString();
    EXPECT_EQ(failed[1].mid(0, 6), (QStringList{"丑公司", "91110000100000012X", "地址十二", "", "建设银行", "6222000011.12万"}));
    EXPECT_EQ(failed[1][7], QStringLiteral("开户行账号（单元格F4）是显示为“6222000011.12万”的数字：开户行账号只能填写数字，"
                                           "请将单元格设为文本格式，按完整的号码不带小数点和单位填写后重新导入"));
    ExpectNumberIn(companiesPath, QStringLiteral("F3"), 6222000011116666, QStringLiteral("\"¥\"#,##0"));
    ExpectNumberIn(companiesPath, QStringLiteral("F4"), 6222000011117777, QStringLiteral("0.00,,\"万\""));
    ExpectColumnsShowEverything(companiesPath, failed, ImportWorkbookLayout::CompanyTitles() << ImportWorkbookLayout::ReasonTitle());
    const auto [sentAgain, failedAgain] =
        importCompanies(*page, companiesPath, folder + QStringLiteral("formatted-companies-again-%1-%2.xlsx").arg(writer, extension));
    EXPECT_TRUE(sentAgain.empty()) << what;
    EXPECT_EQ(Lines(failedAgain), Lines(failed)) << what;
}

TEST_F(UsersPageImportTest, OpenpyxlFormattedNumbersGoBackInTheirFormatsAndAreRefusedAgainAlike)
{
    importFormattedNumbers("openpyxl", "xlsx");
}

TEST_F(UsersPageImportTest, XlwtFormattedNumbersGoBackInTheirFormatsAndAreRefusedAgainAlike)
{
    importFormattedNumbers("xlwt", "xls");
}

// Companies of LibreOffice's and Gnumeric's .xls (make-error-results.py) refused for a formula
// whose result is an error go back to the failed-rows workbook as that formula, as openpyxl reads
// it, its references where its row now stands; imported again, each is refused again for its
// error, with no advice to open and save a workbook, which cannot help.
void UsersPageImportTest::importErrorResults(const char* writer)
{
    signIn(admintest::kAdmin);
    const auto page = openPage();
    const QStringList errors{"#DIV/0!", "#N/A", "#N/A", "#VALUE!"};
    const QStringList formulas{"=1/0", "=NA()", "=VLOOKUP(\"x\",A5:B5,2,FALSE)", "=DATEVALUE(\"x\")"};
    const QString source = testpaths::SourceDir() + QStringLiteral("/tests/data/workbooks/%1-errors-companies.xls").arg(writer);
    const QString failedPath = folder + QStringLiteral("errors-%1.xlsx").arg(writer);
    const auto [sent, failed] = importCompanies(*page, source, failedPath);
    EXPECT_EQ(sent, (std::vector<QStringList>{{"戊公司", "", "工商银行", "备注"}}));
    ASSERT_EQ(failed.size(), 4u) << (failed.empty() ? std::string() : failed.back().join(u'|').toStdString());
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(failed[std::size_t(i)][7].contains(QStringLiteral("是错误值") + errors[i])) << failed[std::size_t(i)][7].toStdString();
    QString error;
    const auto cells = testsupport::OpenpyxlCells(failedPath, &error);
    ASSERT_EQ(cells.size(), 6u) << error.toStdString();
    for (int i = 0; i < 4; ++i) {
        const std::vector<testsupport::OpenpyxlCell>& row = cells[std::size_t(kFirstDataRow + i)];
        ASSERT_GE(row.size(), 7u);
        EXPECT_EQ(row[6].type, QStringLiteral("f")) << i;
        // Gnumeric writes the Boolean of VLOOKUP as the function FALSE().
        EXPECT_EQ(QString(row[6].value).replace(QStringLiteral("FALSE()"), QStringLiteral("FALSE")), formulas[i]) << i;
    }

    const auto [sentAgain, failedAgain] = importCompanies(*page, failedPath, folder + QStringLiteral("errors-%1-again.xlsx").arg(writer));
    EXPECT_TRUE(sentAgain.empty());
    ASSERT_EQ(failedAgain.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(failedAgain[std::size_t(i)][7].contains(QStringLiteral("是错误值") + errors[i]))
            << failedAgain[std::size_t(i)][7].toStdString();
        EXPECT_FALSE(failedAgain[std::size_t(i)][7].contains(QStringLiteral("打开并保存"))) << failedAgain[std::size_t(i)][7].toStdString();
    }
}

TEST_F(UsersPageImportTest, ErrorResultFormulasOfLibreOfficeXlsGoBackAsFormulas)
{
    importErrorResults("libreoffice");
}

TEST_F(UsersPageImportTest, ErrorResultFormulasOfGnumericXlsGoBackAsFormulas)
{
    importErrorResults("gnumeric");
}

// A workbook whose first sheet, the one it opens on, is a chart sheet is read from the worksheet
// after it, as a hidden first sheet is passed over: openpyxl's .xlsx and Gnumeric's .xls.
void UsersPageImportTest::importChartSheetFirst(const char* file)
{
    signIn(admintest::kAdmin);
    const auto page = openPage();
    const auto [sent, failed] = importCompanies(
        *page, testpaths::SourceDir() + QStringLiteral("/tests/data/workbooks/") + QString::fromUtf8(file),
        folder + QStringLiteral("chartsheet-failed.xlsx"));
    EXPECT_EQ(sent, (std::vector<QStringList>{{"甲公司", "", "工商银行", ""}}));
    EXPECT_TRUE(failed.empty());
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("导入完成：1条公司已全部添加。")});
}

TEST_F(UsersPageImportTest, AChartSheetFirstIsPassedOverInXlsx)
{
    importChartSheetFirst("openpyxl-chartsheet-companies.xlsx");
}

TEST_F(UsersPageImportTest, AChartSheetFirstIsPassedOverInXls)
{
    importChartSheetFirst("gnumeric-chartsheet-companies.xls");
}

// A big import goes in parts. When the service holds the answer to a part past its bound (the
// part was taken: its companies are added), the user reads that the outcome of those rows is
// unknown, naming them, and that the rows after them were not sent; both come back in the
// failed-rows workbook, each with its reason, beside the rows refused before sending. The parts
// before it were answered and count as sent.
TEST_F(UsersPageImportTest, AnAnswerOutlastingItsBoundLeavesItsRowsUnknownAndGivesThemBack)
{
    signIn(admintest::kAdmin);
    const auto page = openPage();
    webservice::TransferLimits limits = webservice::CurrentTransferLimits();
    limits.rowsAnswerWait = std::chrono::seconds(1);
    limits.rowsAnswerPerRow = std::chrono::milliseconds(0);
    const webservice::TransferLimits before = webservice::SetTransferLimits(limits);
    struct Restore {
        webservice::TransferLimits limits;
        ~Restore() { webservice::SetTransferLimits(limits); }
    } restore{before};

    // The second part is handled, its answer held far beyond the bound.
    const standin::Handler handle = server.handler("/agent/org/addOrg");
    auto parts = std::make_shared<std::atomic<int>>(0);
    server.addHandler("/agent/org/addOrg", [handle, parts](const standin::RecordedRequest& request, standin::ServiceContext& context) {
        standin::Reply reply = handle(request, context);
        if (++*parts == 2)
            reply.delay = std::chrono::minutes(10);
        return reply;
    });
    constexpr int kRows = 1001;
    admintest::WorkbookRows rows;
    for (int i = 0; i < kRows; ++i)
        rows.push_back({QStringLiteral("分批公司%1").arg(i), QStringLiteral("91330100MB%1").arg(i, 8, 10, QLatin1Char('0'))});
    rows.insert(rows.begin() + 1, QVariantList{QStringLiteral("坏公司"), QStringLiteral("x")});
    const QString path = fixture(QStringLiteral("parts.xlsx"), rows);
    const QString failedPath = folder + QStringLiteral("parts-failed.xlsx");
    messages.queueAnswer(platform::AnswerOk);
    messages.queueAnswer(platform::AnswerYes);
    picker.queueSave(failedPath);
    EXPECT_EQ(page->ImportCompanies(path), 0);

    // Sheet rows: headings in rows 1-2, the first company in row 3, the refused one in row 4.
    EXPECT_EQ(server.requestsFor("/agent/org/addOrg").size(), 2u);
    ASSERT_EQ(messages.texts().size(), 2) << messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(messages.texts()[0],
              QStringLiteral("导入结果未知：工作表第504-1003行的500条公司已发送，服务没有按时答复，无法确认是否已经添加，请在列表中查看。"
                             "工作表第1004行的1条公司没有发送。导出的失败数据中包含这些行，错误原因列注明了结果。"));
    EXPECT_EQ(messages.requests()[0].flags & platform::MsgIconMask, platform::MsgIconWarning);
    EXPECT_EQ(messages.texts()[1], QStringLiteral("公司录入失败1条、结果未知500条、未发送1条,失败数据是否导出Excel?"));
    const std::vector<QStringList> failed = FailedRows(failedPath, 8);
    ASSERT_EQ(failed.size(), 502u);
    EXPECT_EQ(failed[0][0], QStringLiteral("坏公司"));
    EXPECT_EQ(failed[1][0], QStringLiteral("分批公司500"));
    EXPECT_EQ(failed[1][7], QStringLiteral("结果未知：此行已发送，服务没有按时答复，可能已经添加，请先在列表中查看，没有的再导入"));
    EXPECT_EQ(failed[500][0], QStringLiteral("分批公司999"));
    EXPECT_EQ(failed[501][0], QStringLiteral("分批公司1000"));
    EXPECT_EQ(failed[501][7], QStringLiteral("未发送：导入在此行之前中断，此行没有发送，请重新导入"));
    // The service added the held part as well: that is why its outcome is called unknown.
    server.context().model.read([](const standin::model::ModelData& data) {
        EXPECT_NE(data.companies.findByDutyNo("91330100MB00000999"), nullptr);
        EXPECT_EQ(data.companies.findByDutyNo("91330100MB00001000"), nullptr);
        return 0;
    });
}

// The staff import goes in parts as the company import does: a part whose answer the service holds
// past its bound (its users are added) leaves its rows' outcome unknown, named, and the rows after
// it not sent; both come back in the failed-rows workbook with their reasons, beside the rows
// refused before sending.
TEST_F(UsersPageImportTest, AStaffAnswerOutlastingItsBoundLeavesItsRowsUnknownAndGivesThemBack)
{
    signIn(admintest::kAdmin);
    const auto page = openPage();
    webservice::TransferLimits limits = webservice::CurrentTransferLimits();
    limits.rowsAnswerWait = std::chrono::seconds(1);
    limits.rowsAnswerPerRow = std::chrono::milliseconds(0);
    const webservice::TransferLimits before = webservice::SetTransferLimits(limits);
    struct Restore {
        webservice::TransferLimits limits;
        ~Restore() { webservice::SetTransferLimits(limits); }
    } restore{before};

    const standin::Handler handle = server.handler("/users/addUser");
    auto parts = std::make_shared<std::atomic<int>>(0);
    server.addHandler("/users/addUser", [handle, parts](const standin::RecordedRequest& request, standin::ServiceContext& context) {
        standin::Reply reply = handle(request, context);
        if (++*parts == 2)
            reply.delay = std::chrono::minutes(10);
        return reply;
    });
    const QString agency = QStringLiteral("演示代理记账有限公司");
    constexpr int kRows = 1001;
    admintest::WorkbookRows rows;
    for (int i = 0; i < kRows; ++i)
        rows.push_back({agency, QStringLiteral("记账一部"), QStringLiteral("分批员工%1").arg(i),
                        QStringLiteral("1370%1").arg(i, 7, 10, QLatin1Char('0'))});
    rows.insert(rows.begin() + 1, QVariantList{agency, QVariant(), QStringLiteral("缺部门"), QStringLiteral("13811113333")});
    const QString path = fixture(QStringLiteral("staff-parts.xlsx"), rows);
    const QString failedPath = folder + QStringLiteral("staff-parts-failed.xlsx");
    messages.queueAnswer(platform::AnswerOk);
    messages.queueAnswer(platform::AnswerYes);
    picker.queueSave(failedPath);
    EXPECT_EQ(page->ImportUsers(path), 0);

    // Sheet rows: headings in rows 1-2, the first user in row 3, the refused one in row 4.
    EXPECT_EQ(server.requestsFor("/users/addUser").size(), 2u);
    ASSERT_EQ(messages.texts().size(), 2) << messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(messages.texts()[0],
              QStringLiteral("导入结果未知：工作表第504-1003行的500条员工已发送，服务没有按时答复，无法确认是否已经添加，请在列表中查看。"
                             "工作表第1004行的1条员工没有发送。导出的失败数据中包含这些行，错误原因列注明了结果。"));
    EXPECT_EQ(messages.requests()[0].flags & platform::MsgIconMask, platform::MsgIconWarning);
    EXPECT_EQ(messages.texts()[1], QStringLiteral("员工录入失败1条、结果未知500条、未发送1条,失败数据是否导出Excel?"));
    const std::vector<QStringList> failed = FailedRows(failedPath, 6);
    ASSERT_EQ(failed.size(), 502u);
    EXPECT_EQ(failed[0][2], QStringLiteral("缺部门"));
    EXPECT_EQ(failed[1][2], QStringLiteral("分批员工500"));
    EXPECT_EQ(failed[1][3], QStringLiteral("13700000500"));
    EXPECT_EQ(failed[1][5], QStringLiteral("结果未知：此行已发送，服务没有按时答复，可能已经添加，请先在列表中查看，没有的再导入"));
    EXPECT_EQ(failed[500][2], QStringLiteral("分批员工999"));
    EXPECT_EQ(failed[501][2], QStringLiteral("分批员工1000"));
    EXPECT_EQ(failed[501][5], QStringLiteral("未发送：导入在此行之前中断，此行没有发送，请重新导入"));
    // The service added the held part as well: that is why its outcome is called unknown.
    server.context().model.read([](const standin::model::ModelData& data) {
        EXPECT_NE(data.users.findByMobile("13700000999"), nullptr);
        EXPECT_EQ(data.users.findByMobile("13700001000"), nullptr);
        return 0;
    });
}

namespace {

// A cell of a workbook openpyxl writes: a text, or a number in its number format.
struct OpenpyxlInput {
    QVariant value;
    QString format = QStringLiteral("General");
};

// Writes the rows (under the description and title rows) with openpyxl, a writer other than ours.
bool WriteOpenpyxlWorkbook(const QString& path, const std::vector<std::vector<OpenpyxlInput>>& rows)
{
    QJsonArray sheet{QJsonArray{QJsonArray{QStringLiteral("说明："), QStringLiteral("General")}},
                     QJsonArray{QJsonArray{QStringLiteral("标题"), QStringLiteral("General")}}};
    for (const auto& row : rows) {
        QJsonArray cells;
        for (const OpenpyxlInput& cell : row)
            cells.append(QJsonArray{QJsonValue::fromVariant(cell.value), cell.format});
        sheet.append(cells);
    }
    static const char* const kScript =
        "import json,sys,openpyxl\n"
        "b=openpyxl.Workbook()\n"
        "s=b.active\n"
        "for r,row in enumerate(json.loads(sys.argv[2]),1):\n"
        "    for c,(v,f) in enumerate(row,1):\n"
        "        if v is None: continue\n"
        "        cell=s.cell(row=r,column=c,value=v)\n"
        "        cell.number_format=f\n"
        "b.save(sys.argv[1])\n";
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromLatin1(kScript), path,
                  QString::fromUtf8(QJsonDocument(sheet).toJson(QJsonDocument::Compact))});
    const bool done = python.waitForFinished(testsupport::kPatientMs) && python.exitCode() == 0;
    EXPECT_TRUE(done) << python.readAllStandardError().toStdString();
    return done;
}

// A failed-rows cell as openpyxl reads it: its type, value and number format.
std::vector<QStringList> OpenpyxlRows(const QString& path, int firstRow)
{
    QString error;
    const auto cells = testsupport::OpenpyxlCells(path, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    std::vector<QStringList> rows;
    for (std::size_t row = std::size_t(firstRow); row < cells.size(); ++row) {
        rows.emplace_back();
        for (const testsupport::OpenpyxlCell& cell : cells[row])
            rows.back() << cell.type + QLatin1Char(':') + cell.value + QLatin1Char(':') + cell.format;
    }
    return rows;
}

}  // namespace

// An import whose rows never reach the service (the service stopped: the connection is refused)
// gives them back as not sent, saying why; one whose answer outlasts its bound (the service hung)
// gives them back with their outcome unknown. Either way the question counts them apart from the
// row the program refused, and the failed-rows workbook, read by openpyxl, gives every row back
// in its sheet order with its numbers as numbers in their own formats, as the user wrote them.
TEST_F(UsersPageImportTest, RowsNotSentOrOfUnknownOutcomeComeBackAsWrittenInSheetOrder)
{
    signIn(admintest::kAdmin);
    const auto page = openPage();
    const int closedPort = testsupport::FreePortNobodyListensOn();
    ASSERT_GT(closedPort, 0);
    const QByteArray serviceUrl = QByteArray::fromStdString(server.baseUrl());
    const webservice::TransferLimits limits = webservice::CurrentTransferLimits();
    webservice::TransferLimits shortAnswers = limits;
    shortAnswers.rowsAnswerWait = std::chrono::seconds(1);
    shortAnswers.rowsAnswerPerRow = std::chrono::milliseconds(0);
    struct Restore {
        QByteArray url;
        webservice::TransferLimits limits;
        ~Restore()
        {
            qputenv("TALVORIUM_SERVICE_URL", url);
            webservice::SetTransferLimits(limits);
        }
    } restore{serviceUrl, limits};

    const QString agency = QStringLiteral("演示代理记账有限公司");
    const QString accounting = QStringLiteral("#,##0.00");
    // Sheet rows 3-5: the middle row is refused by the program itself.
    const std::vector<std::vector<OpenpyxlInput>> companies{
        {{QStringLiteral("甲停公司")}, {QStringLiteral("91330100MC00000001")}, {QStringLiteral("地址一")}, {1065551234.0},
         {QStringLiteral("工商银行")}, {6222020200012345.0}, {1234.5, accounting}},
        {{QStringLiteral("坏停公司")}, {QStringLiteral("x")}, {QStringLiteral("地址二")}, {1065551235.0},
         {QStringLiteral("建设银行")}, {6222020200012346.0}, {2345.5, accounting}},
        {{QStringLiteral("乙停公司")}, {QStringLiteral("91330100MC00000003")}, {QStringLiteral("地址三")}, {1065551236.0, QStringLiteral("0")},
         {QStringLiteral("农业银行")}, {6222020200012347.0}, {3456.5, accounting}},
    };
    const std::vector<std::vector<OpenpyxlInput>> staff{
        {{agency}, {QStringLiteral("记账一部")}, {QStringLiteral("停员工甲")}, {13911136001.0, QStringLiteral("0")}, {QStringLiteral("a@example.com")}},
        {{agency}, {QVariant()}, {QStringLiteral("停员工坏")}, {13911136002.0, QStringLiteral("0")}, {QStringLiteral("b@example.com")}},
        {{agency}, {QStringLiteral("记账一部")}, {QStringLiteral("停员工乙")}, {13911136003.0, QStringLiteral("0")}, {QStringLiteral("c@example.com")}},
    };
    const QString companiesPath = folder + QStringLiteral("unsent-companies.xlsx");
    const QString staffPath = folder + QStringLiteral("unsent-staff.xlsx");
    ASSERT_TRUE(WriteOpenpyxlWorkbook(companiesPath, companies));
    ASSERT_TRUE(WriteOpenpyxlWorkbook(staffPath, staff));

    // Each row of the failed-rows workbooks as openpyxl reads it, with its reason.
    const auto companyRow = [](int row, const QString& reason) {
        const QString n = QString::number(row + 1);
        const QStringList names{"甲停公司", "坏停公司", "乙停公司"};
        const QStringList banks{"工商银行", "建设银行", "农业银行"};
        return QStringList{"s:" + names[row] + ":General",
                           "s:" + (row == 1 ? QStringLiteral("x") : "91330100MC0000000" + n) + ":General",
                           "s:地址" + QStringList{"一", "二", "三"}[row] + ":General",
                           "n:106555123" + QString::number(row + 4) + (row == 2 ? ":0" : ":General"),
                           "s:" + banks[row] + ":General",
                           "n:622202020001234" + QString::number(row + 5) + ":General",
                           "n:" + QString::number(row + 1) + QString::number(row + 2) + QString::number(row + 3)
                               + QString::number(row + 4) + ".5:#,##0.00",
                           "s:" + reason + ":General"};
    };
    const auto staffRow = [](int row, const QString& reason) {
        return QStringList{"s:" + QStringList{"停员工甲", "停员工坏", "停员工乙"}[row] + ":General",
                           "n:1391113600" + QString::number(row + 1) + ":0", "s:" + reason + ":General"};
    };
    const QString unknown = QStringLiteral("结果未知：此行已发送，服务没有按时答复，可能已经添加，请先在列表中查看，没有的再导入");
    const QString connection = AnswerFailureText(-1, QString());
    const QString unsent = QStringLiteral("未发送：%1此行没有发送，请重新导入").arg(connection);
    const QString refusedCompany = QStringLiteral("纳税人识别号格式不正确");
    const QString refusedUser = QStringLiteral("数据不完整");
    const QString gaveBack = QStringLiteral("导出的失败数据中包含这些行，错误原因列注明了结果。");
    const struct {
        const char* name;
        std::function<void()> breakService;
        std::size_t requests;
        QString heard;  // what the user hears of the rows sent, with %1 for "公司" or "员工"; empty for nothing
        QString counted;
        std::vector<QStringList> companies;
        std::vector<QStringList> staff;
    } cases[] = {
        {"stopped",
         [&] { qputenv("TALVORIUM_SERVICE_URL", QStringLiteral("http://127.0.0.1:%1/").arg(closedPort).toUtf8()); },
         0, connection + QStringLiteral("工作表第3、5行的2条%1没有发送。") + gaveBack,
         QStringLiteral("%1录入失败1条、未发送2条,失败数据是否导出Excel?"),
         {companyRow(0, unsent), companyRow(1, refusedCompany), companyRow(2, unsent)},
         {staffRow(0, unsent), staffRow(1, refusedUser), staffRow(2, unsent)}},
        // The service refuses the first row (it takes the third): the first comes back before the
        // row the program refused.
        {"answered",
         [&] {
             server.context().model.write([](standin::model::ModelData& data) {
                 standin::model::Company company;
                 company.orgName = "已有公司";
                 company.dutyNo = "91330100MC00000001";
                 data.companies.add(company);
                 standin::model::User user;
                 user.name = "已有员工";
                 user.mobile = "13911136001";
                 data.users.add(user);
                 return 0;
             });
         },
         1, QString(), QStringLiteral("%1录入失败2条,失败数据是否导出Excel?"),
         {companyRow(0, QStringLiteral("税号已存在")), companyRow(1, refusedCompany)},
         {staffRow(0, QStringLiteral("手机号已存在")), staffRow(1, refusedUser)}},
        {"hung",
         [&] {
             webservice::SetTransferLimits(shortAnswers);
             server.setAnswer("/agent/org/addOrg", ScriptedAnswer::PassThrough().after(std::chrono::minutes(10)));
             server.setAnswer("/users/addUser", ScriptedAnswer::PassThrough().after(std::chrono::minutes(10)));
         },
         1, QStringLiteral("导入结果未知：工作表第3、5行的2条%1已发送，服务没有按时答复，无法确认是否已经添加，请在列表中查看。") + gaveBack,
         QStringLiteral("%1录入失败1条、结果未知2条,失败数据是否导出Excel?"),
         {companyRow(0, unknown), companyRow(1, refusedCompany), companyRow(2, unknown)},
         {staffRow(0, unknown), staffRow(1, refusedUser), staffRow(2, unknown)}},
    };
    qsizetype heardBefore = 0;
    for (const auto& c : cases) {
        const std::string what = c.name;
        const int heard = c.heard.isEmpty() ? 0 : 1;

        // Companies: the telephone and account numbers in General or "0", the remarks in an
        // accounting format, stay numbers in those formats on every row.
        const QString failedCompanies = folder + QStringLiteral("unsent-companies-%1-failed.xlsx").arg(c.name);
        c.breakService();
        server.clearRequests();
        heardBefore = messages.texts().size();
        if (heard)
            messages.queueAnswer(platform::AnswerOk);
        messages.queueAnswer(platform::AnswerYes);
        picker.queueSave(failedCompanies);
        EXPECT_EQ(page->ImportCompanies(companiesPath), 0) << what;
        EXPECT_EQ(server.requestsFor("/agent/org/addOrg").size(), c.requests) << what;
        ASSERT_GE(messages.texts().size(), heardBefore + heard + 1) << what << messages.texts().join(u'\n').toStdString();
        if (heard) {
            EXPECT_EQ(messages.texts()[heardBefore], c.heard.arg(QStringLiteral("公司"))) << what;
        }
        EXPECT_EQ(messages.texts()[heardBefore + heard], c.counted.arg(QStringLiteral("公司"))) << what;
        EXPECT_EQ(OpenpyxlRows(failedCompanies, kFirstDataRow), c.companies) << what;

        // Staff: the mobile numbers in "0".
        const QString failedStaff = folder + QStringLiteral("unsent-staff-%1-failed.xlsx").arg(c.name);
        server.clearRequests();
        heardBefore = messages.texts().size();
        if (heard)
            messages.queueAnswer(platform::AnswerOk);
        messages.queueAnswer(platform::AnswerYes);
        picker.queueSave(failedStaff);
        EXPECT_EQ(page->ImportUsers(staffPath), 0) << what;
        EXPECT_EQ(server.requestsFor("/users/addUser").size(), c.requests) << what;
        ASSERT_GE(messages.texts().size(), heardBefore + heard + 1) << what << messages.texts().join(u'\n').toStdString();
        if (heard) {
            EXPECT_EQ(messages.texts()[heardBefore], c.heard.arg(QStringLiteral("员工"))) << what;
        }
        EXPECT_EQ(messages.texts()[heardBefore + heard], c.counted.arg(QStringLiteral("员工"))) << what;
        std::vector<QStringList> staffRows;
        for (const QStringList& row : OpenpyxlRows(failedStaff, kFirstDataRow))
            staffRows.push_back({row.value(2), row.value(3), row.value(5)});
        EXPECT_EQ(staffRows, c.staff) << what;

        qputenv("TALVORIUM_SERVICE_URL", serviceUrl);
        webservice::SetTransferLimits(limits);
        server.clearAnswers("/agent/org/addOrg");
        server.clearAnswers("/users/addUser");
    }
}
