// The users page's workbook commands against the demo stand-in: template downloads, company and
// staff imports with their requests, and the workbook of failed rows.

#include "ImportWorkbookFixtures.h"
#include "PageHelpers.h"
#include "SignedInFixture.h"

#include "admin/CViewUserManage.h"
#include "admin/ImportWorkbookLayout.h"
#include "foundation/CCommonTool.h"
#include "platform/Clock.h"
#include "platform/SpreadsheetReader.h"
#include "support/ForeignWorkbooks.h"
#include "support/HandMadeXlsx.h"
#include "support/TestEnvironment.h"
#include "support/XlsxSheetLayout.h"
#include "uikit/CGdipButton.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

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
        texts << sheet.cell(row, column).text;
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

// The cell of a failed-rows workbook at reference (such as "F3") holds number as a number cell,
// as the imported workbook held it, not a text of it.
void ExpectNumberCell(const QString& path, const QString& reference, double number)
{
    const auto layout = testsupport::XlsxSheetLayout::Read(path);
    ASSERT_TRUE(layout.error.isEmpty()) << layout.error.toStdString();
    ASSERT_TRUE(layout.storedValues.contains(reference)) << reference.toStdString();
    // A text cell's <v> holds the index of its shared string, a number cell's the number.
    EXPECT_EQ(layout.storedValues.value(reference).toDouble(), number) << layout.storedValues.value(reference).toStdString();
    platform::SpreadsheetReader reader;
    ASSERT_TRUE(reader.load(path, platform::SpreadsheetFormat::Xlsx)) << reader.errorString().toStdString();
    const int column = reference.front().unicode() - u'A';
    const platform::SpreadsheetCell& cell = reader.sheet().cell(reference.mid(1).toInt() - 1, column);
    EXPECT_EQ(cell.kind, platform::CellKind::Number) << reference.toStdString();
    EXPECT_EQ(cell.number, number) << reference.toStdString();
}

void UsersPageImportTest::importForeignWorkbooks(const QString& extension, const QString& companies)
{
    signIn(admintest::kAdmin);
    const auto page = openPage();
    const QString longAddress = foreignworkbooks::LongChineseText();

    // Formula cells by their values, blanks around values gone, the blank row passed over, the
    // empty text, Boolean, date and date-time as they show, digits and leading zeros kept.
    messages.queueAnswer(platform::AnswerYes);
    picker.queueSave(folder + QStringLiteral("companies-failed-") + extension + QStringLiteral(".xlsx"));
    EXPECT_EQ(page->ImportCompanies(foreignworkbooks::Path(companies, extension)), 0);
    EXPECT_EQ(sent("/agent/org/addOrg", "obj"),
              std::vector<std::string>{
                  R"({"orgs":[{"orgName":"测试公司一","dutyNo":"91110000100000000X","address":")" +
                  longAddress.toStdString() +
                  R"(","mobile":"010-12345678","openingBank":"工商银行","accountNo":"6225880012345678","mome":"2024-03-15"},)"
                  R"({"orgName":"测试公司二","dutyNo":"91110000100000001X","address":"","mobile":"010-87654321",)"
                  R"("openingBank":"TRUE","accountNo":"0012345678","mome":"2024-03-15 09:30:00"},)"
                  R"({"orgName":"测试公司四","dutyNo":"911100001000003","address":"地址四","mobile":"1234",)"
                  R"("openingBank":"农业银行","accountNo":"00123456","mome":"备注四"}]})"});
    // An account too long for a number is refused with how to mend it, its digits not made up:
    // the failed row holds the same number cell, shown as the user's workbook showed it.
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("公司录入失败1条,失败数据是否导出Excel?")});
    const QString failedCompanies = folder + QStringLiteral("companies-failed-") + extension + QStringLiteral(".xlsx");
    EXPECT_EQ(FailedRows(failedCompanies, 8),
              (std::vector<QStringList>{{"测试公司三", "91110000100000002X", "地址三", "", "建设银行", "", "FALSE",
                                         "开户行账号数字过长，无法准确读取，请将单元格设为文本格式后重新填写"}}));
    ExpectNumberCell(failedCompanies, QStringLiteral("F3"), 62258800123456789.0);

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
                                            {"李四", "销售部", "13900139001", "li@example.com"},
                                            {"TRUE", "行政部", "13600136000", foreignworkbooks::LongLatinText()}}));
    EXPECT_EQ(messages.texts().mid(1), QStringList{QStringLiteral("员工录入失败2条,失败数据是否导出Excel?")});
    const QString failedStaff = folder + QStringLiteral("staff-failed-") + extension + QStringLiteral(".xlsx");
    EXPECT_EQ(FailedRows(failedStaff, 6),
              (std::vector<QStringList>{{"测试公司一", "", "王五", "13700137000", "", "数据不完整"},
                                        {"测试公司一", "2024-03-15", "赵六", "", "末行",
                                         "手机号数字过长，无法准确读取，请将单元格设为文本格式后重新填写"}}));
    ExpectNumberCell(failedStaff, QStringLiteral("D4"), 98765432109876543.0);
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
    EXPECT_EQ(layout.wrappedCells, QSet<QString>{QStringLiteral("A1")});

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

TEST_F(UsersPageImportTest, RequestFailingAsAWholeShowsItsMessageBeforeTheOffer)
{
    signIn(admintest::kAdmin);
    const auto page = openPage();
    const admintest::WorkbookRows companyRows = {{"好公司", "91330100MA2NEW0009"}, {QVariant(), "x"}};
    server.queueAnswer("/agent/org/addOrg", ScriptedAnswer::Json(R"({"code":1010,"msg":"企业数据格式错误"})"));
    EXPECT_EQ(page->ImportCompanies(fixture(QStringLiteral("c.xlsx"), companyRows)), 0);
    ASSERT_EQ(messages.texts(), (QStringList{QStringLiteral("企业数据格式错误"),
                                             QStringLiteral("公司录入失败1条,失败数据是否导出Excel?")}));
    EXPECT_EQ(messages.requests().front().flags & platform::MsgIconMask, platform::MsgIconError);

    const admintest::WorkbookRows staffRows = {{"演示代理记账有限公司", "记账一部", "甲", "13811110000"}};
    server.queueAnswer("/users/addUser", ScriptedAnswer::Json(R"({"code":1003,"msg":"没有权限"})"));
    EXPECT_EQ(page->ImportUsers(fixture(QStringLiteral("s.xlsx"), staffRows)), 0);
    EXPECT_EQ(messages.texts().mid(2), QStringList{QStringLiteral("没有权限")});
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
        {".xlsx under an .xls name", writeBytes(QStringLiteral("renamed.xls"), FileBytes(workbook)),
         QStringLiteral("不能读取的一种工作簿")},
        {"too much text for its size", textBomb, QStringLiteral("数据过多")},
        {"gone before it was read", folder + QStringLiteral("gone.xlsx"), QStringLiteral("不存在或无法打开")},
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
