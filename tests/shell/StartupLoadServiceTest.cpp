// The start-up data load against the stand-in: the requests in their order, and the work
// folder's column list and field dictionaries copied, merged and written as the versions say.

#include "ShellTestHelpers.h"

#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "shell/StartupDataLoad.h"
#include "standin/StandinServer.h"
#include "support/ScopedResponders.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using standin::ScriptedAnswer;

// Adjacent literals are joined into one JSON text. It holds two columns, the number the log line
// is later checked for.
const char* const kColumns = R"({"code":0,"msg":"成功","data":{"version":"V2.0","fieldInfos":[)"
                             R"({"id":1,"field":"invoiceType","fieldCn":"发票类型","category":1,"categoryCn":"发票信息","templateIsShow":"11110"},)"
                             R"({"id":99,"field":"newColumn","fieldCn":"新列","category":1,"categoryCn":"发票信息","templateIsShow":"11110"}]}})";
// The fields come as b, z, a with sort numbers 2, 0 and 1, so the loaded order must be a, b, z,
// the 0 going last.
const char* const kInvoiceDictionary =
    R"({"code":0,"msg":"成功","data":{"version":"I7","invoices":[{"invoiceType":1,"invoiceTypeCn":"增值税专用发票",)"
    R"("invoiceFields":[{"field":"b","fieldCn":"B","isShow":true,"imperSort":2},)"
    R"({"field":"z","fieldCn":"Z","isShow":true,"imperSort":0},{"field":"a","fieldCn":"A","isShow":true,"imperSort":1}]}]}})";
// The version differs from the invoice dictionary's I7, so mixing up the two would show.
const char* const kAnnexDictionary =
    R"({"code":0,"msg":"成功","data":{"version":"A3","annex":[{"invoiceType":100,"invoiceTypeCn":"附件",)"
    R"("annexeFields":[{"field":"fileName","fieldCn":"文件名","isShow":true,"imperSort":1}]}]}})";

// Each test gets its own server, a work folder without the load's files and a switched-on log. The
// settings made outside the fixture, the environment variable and the globals, are put back by
// hand in TearDown.
class StartupLoadServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        // A fatal failure here makes googletest skip the test body, so no load runs without a
        // server.
        ASSERT_TRUE(server.start(&error)) << error;
        // The address is known only once the server has started, and it must be in place before a
        // load makes its first request.
        qputenv("TALVORIUM_SERVICE_URL", QByteArray::fromStdString(server.baseUrl()));
        theCurrentUser = shelltest::UserWithRole(QStringLiteral("财务权限"));
        server.setAnswer("/common/gettitle", ScriptedAnswer::Json(kColumns));
        server.setAnswer("/common/getInvoiceField", ScriptedAnswer::Json(kInvoiceDictionary));
        server.setAnswer("/common/getAnnexField", ScriptedAnswer::Json(kAnnexDictionary));
        // An empty company list also means that no departments are asked for, which keeps the
        // request lists below short.
        server.setAnswer("/setups/selOrgSetups", ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":[]})"));
        server.setAnswer("/common/getTaxRate", ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{"taxRate":[]}})"));
        server.setAnswer("/setups/getTemplate", ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":[]})"));
        server.setAnswer("/setups/selInvoiceSetups", ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{}})"));
        // Files left by an earlier test would change the versions sent and decide whether anything
        // is copied; an old log would satisfy the searches for its lines.
        for (const QString& name : {CGlobalConfig::kTitleFieldFile, CGlobalConfig::kInvoiceFieldFile,
                                    CGlobalConfig::kAnnexFieldFile, QStringLiteral("log.txt")})
            QFile::remove(work(name));
        theConfig.m_nIsWriteLog = 1;
    }
    void TearDown() override
    {
        qunsetenv("TALVORIUM_SERVICE_URL");
        theConfig.m_nIsWriteLog = 0;
        theCurrentUser = UserInfo();
    }

    static QString work(const QString& name) { return theCommonTool.GetAppDataWorkPath() + QLatin1Char('/') + name; }

    // Gives the requests in the order they were recorded, so comparing the result checks the
    // sequence as well as the set.
    std::vector<std::string> businessPaths() const
    {
        std::vector<std::string> paths;
        for (const auto& request : server.requests())
            paths.push_back(request.target);
        return paths;
    }
    std::string versionSentTo(const char* path) const
    {
        const auto requests = server.requestsFor(path);
        // Three outcomes stay apart: "(none)" if the path was never asked, an empty text if the
        // request had no version, and otherwise the version of the latest request.
        return requests.empty() ? std::string("(none)") : requests.back().text("version").value_or("");
    }
    static QString logText()
    {
        QFile log(work(QStringLiteral("log.txt")));
        if (!log.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = log.readAll();
        // The log is UTF-16, two bytes a unit, so 20 bytes are read as 10 units.
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    }

    standin::StandinServer server;
    testsupport::ScopedNetworkState online{true};
    testsupport::ScopedMessageResponder messages;
};

TEST_F(StartupLoadServiceTest, FromAnEmptyWorkFolderTheFilesAreCopiedMergedAndWritten)
{
    StartupDataLoad load;
    load.run();

    // The recorded targets start with two slashes, while answers are registered and looked up with
    // one.
    const std::vector<std::string> expected = {"//common/gettitle",     "//common/getInvoiceField", "//common/getAnnexField",
                                               "//common/getTaxRate",   "//setups/getTemplate",     "//setups/selInvoiceSetups",
                                               "//setups/selOrgSetups"};
    EXPECT_EQ(businessPaths(), expected);
    EXPECT_EQ(versionSentTo("/common/gettitle"), "V1.0.1.0");  // the program folder's copy
    // Without a dictionary file the load still sends a version, the placeholder "XVQ", and so
    // receives the full dictionary.
    EXPECT_EQ(versionSentTo("/common/getInvoiceField"), "XVQ");
    EXPECT_EQ(versionSentTo("/common/getAnnexField"), "XVQ");
    EXPECT_EQ(load.titleVersion(), QStringLiteral("V2.0"));

    // Read back from the file, not from memory, to show that the merged list was really written
    // under the service's version.
    QString version;
    std::vector<TitleFieldInfo> columns;
    theConfig.ReadTitleFieldXml(version, columns);
    EXPECT_EQ(version, QStringLiteral("V2.0"));
    EXPECT_TRUE(std::any_of(columns.begin(), columns.end(), [](const TitleFieldInfo& c) { return c.FieldNameEN == "newColumn"; }));
    // File and memory must hold the same number of columns after the merge.
    EXPECT_EQ(columns.size(), theConfig.m_vecTitleField.size());

    ASSERT_EQ(theConfig.m_vecInvType.size(), 1u);
    QStringList order;
    for (const InvFieldInfo& field : theConfig.m_vecInvType[0].vecField)
        order << field.CloudName;
    EXPECT_EQ(order, QStringList({"a", "b", "z"}));
    std::vector<InvTypeInfo> written;
    theConfig.ReadInvoiceFieldXml(version, written);
    EXPECT_EQ(version, QStringLiteral("I7"));
    theConfig.ReadAnnexFieldXml(version, written);
    EXPECT_EQ(version, QStringLiteral("A3"));  // the annex dictionary's own version

    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("公共目录中TitleFiled.xml文件不存在\r\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("读取公共目录中TitleFiled文件，版本号:V1.0.1.0,")));
    EXPECT_TRUE(log.contains(QStringLiteral("访问码：0\r\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("读取服务器数据TitleFiled文件，字段数据：2条\r\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("最新数据和本地TitleField.xml 整合到一起\r\n")));
    // On failure the texts of the message boxes are printed, which tells more than their number.
    EXPECT_EQ(messages.count(), 0) << messages.texts().join(QLatin1Char(' ')).toStdString();
}

TEST_F(StartupLoadServiceTest, WithTheSameVersionsNothingIsWrittenAndTheLocalListsAreUsed)
{
    // The first run leaves files with the versions V2.0, I7 and A3. The second sends exactly these
    // and gets the same ones back, so it has nothing to write.
    StartupDataLoad().run();
    // The comparison below is in whole seconds, and both runs may fall into the same one. Setting
    // the files back a day makes any rewrite visible.
    const QDateTime old = QDateTime::currentDateTime().addDays(-1);
    for (const QString& name : {CGlobalConfig::kTitleFieldFile, CGlobalConfig::kInvoiceFieldFile, CGlobalConfig::kAnnexFieldFile}) {
        QFile file(work(name));
        // setFileTime needs an open file, and ReadWrite opens it without emptying it.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    // Removed so that the lines found below can only come from the second run.
    QFile::remove(work(QStringLiteral("log.txt")));
    server.clearRequests();

    StartupDataLoad again;
    again.run();
    EXPECT_EQ(versionSentTo("/common/gettitle"), "V2.0");
    EXPECT_EQ(versionSentTo("/common/getInvoiceField"), "I7");
    EXPECT_EQ(versionSentTo("/common/getAnnexField"), "A3");
    for (const QString& name : {CGlobalConfig::kTitleFieldFile, CGlobalConfig::kInvoiceFieldFile, CGlobalConfig::kAnnexFieldFile})
        EXPECT_EQ(QFileInfo(work(name)).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch()) << name.toStdString();
    EXPECT_EQ(theConfig.m_vecInvType.size(), 1u);
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("公共目录中TitleFiled.xml文件已存在\r\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("使用本地TitleField.xml里的数据\r\n")));

    // Closing writes the list back with the service's version.
    StartupDataLoad::Finish(again.titleVersion());
    QString version;
    std::vector<TitleFieldInfo> columns;
    theConfig.ReadTitleFieldXml(version, columns);
    EXPECT_EQ(version, QStringLiteral("V2.0"));
}

TEST_F(StartupLoadServiceTest, ADamagedColumnFileIsReplacedFromTheProgramFolder)
{
    QFile damaged(work(CGlobalConfig::kTitleFieldFile));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(R"(<?xml version="1.0" encoding="UTF-8"?><BasicInfo><ConfigVersion Version="V9"/><AllFieldInfo>)"
                  R"(<Field FieldNameCN="x" FieldNameEN="x" CategoryID="1" CategoryCN="c" bShow="101" bVisible="1" strVisible="2" OrderIndex="1"/>)"
                  R"(</AllFieldInfo></BasicInfo>)");
    damaged.close();
    // With the service refusing, the columns in use can come only from the program folder's copy.
    server.setAnswer("/common/gettitle", ScriptedAnswer::Json(R"({"code":-1,"msg":"失败"})"));

    StartupDataLoad load;
    load.run();
    EXPECT_EQ(versionSentTo("/common/gettitle"), "V1.0.1.0");
    // The version is taken from the service's data alone; a local file does not supply it.
    EXPECT_EQ(load.titleVersion(), QString());
    EXPECT_FALSE(theConfig.m_vecTitleField.empty());
    EXPECT_TRUE(logText().contains(QStringLiteral("使用本地TitleField.xml里的数据\r\n")));
}

TEST_F(StartupLoadServiceTest, OnlyTheUsersOwnCompanysDepartmentsAreAskedHoweverManyCompaniesThereAre)
{
    constexpr int kCompanies = 2000;
    std::string companies = R"({"code":0,"msg":"成功","data":[)";
    // Each entry but the first is preceded by a comma, which keeps the JSON valid.
    for (int org = 1; org <= kCompanies; ++org)
        companies += std::string(org > 1 ? "," : "") + R"({"orgId":)" + std::to_string(org) + R"(,"orgName":"公司)" + std::to_string(org) + "\"}";
    server.setAnswer("/setups/selOrgSetups", ScriptedAnswer::Json(companies + "]}"));
    server.addHandler("/users/getDepartments", [&](const standin::RecordedRequest& request, standin::ServiceContext&) {
        const int org = std::atoi(request.text("orgId").value_or("0").c_str());
        // The department number follows from the company asked for: 7 gives 107, the user's own,
        // while a request for company 8 would give 108 and leave the user without a match.
        return standin::Reply::Coded(R"({"code":0,"msg":"成功","data":[{"depId":)" + std::to_string(100 + org) +
                                     R"(,"department":"部门)" + std::to_string(org) + "\"}]}");
    });
    theCurrentUser.orgId = 7;
    theCurrentUser.depId = 107;
    // An old entry shows that the load replaces the lists: appending to them would give 2001, not
    // 2000.
    theConfig.m_vecDepartment = {{DepartInfo{99, 1, QStringLiteral("旧部门"), {}}}};

    StartupDataLoad().run();

    ASSERT_EQ(server.requestsFor("/users/getDepartments").size(), 1u);
    EXPECT_EQ(server.requestsFor("/users/getDepartments").front().text("orgId").value_or(""), "7");
    // One list per company, in its order; the others wait until a page shows their departments.
    ASSERT_EQ(theConfig.m_vecDepartment.size(), size_t(kCompanies));
    // Company 7 sits at index 6 and is the only one with a department. ASSERT stops at the first
    // wrong company, where EXPECT could report up to 2000.
    for (int org = 1; org <= kCompanies; ++org)
        ASSERT_EQ(theConfig.m_vecDepartment[org - 1].size(), org == 7 ? 1u : 0u) << org;
    EXPECT_EQ(theConfig.m_vecDepartment[6][0].depId, 107);
    EXPECT_EQ(theCurrentUser.department, QStringLiteral("部门7"));
    // TearDown does not touch this list, so it is emptied here.
    theConfig.m_vecDepartment.clear();
}

TEST_F(StartupLoadServiceTest, TheStepsBeforeTheDepartmentsShareOneConnection)
{
    StartupDataLoad().run();
    // The seven are the requests listed in the first test; with no companies there is none for
    // departments. A single connection means it was kept open and used again from step to step.
    EXPECT_EQ(server.requestCount(), 7u);
    EXPECT_EQ(server.connectionCount(), 1);
}

}  // namespace
