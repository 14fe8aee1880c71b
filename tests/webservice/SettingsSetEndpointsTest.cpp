/*
 * Checks how the client reads and saves the settings set, black lists, fee types and export
 * templates. Most tests script an answer for a path, call the client method, and then compare the
 * last request's fields with what arrived in theConfig or in the output arguments. The parsing and
 * joining helpers are also called directly, without the server. Because theConfig is shared by the
 * whole process and some results depend on what it already holds, the fixture empties the parts
 * involved before each test.
 */
#include "EndpointRequestCheck.h"
#include "WebServiceFixture.h"

#include "foundation/CCommonTool.h"

#include <QFile>

using endpointcheck::ExpectBodies;
using endpointcheck::FieldOrder;
using standin::ScriptedAnswer;

namespace {

using Names = std::vector<std::string>;

}  // namespace

// The clearing matters for the results: a fetch keeps some settings that the answer leaves out,
// and ParseTemplateColumns reads m_vecInvType, so leftovers of an earlier test would change what
// is seen here.
class SettingsSetEndpoints : public WebServiceFixture {
protected:
    void SetUp() override
    {
        WebServiceFixture::SetUp();
        theConfig.m_InvoiceSetups = InvoiceSetups{};
        theConfig.orgBlacklist.clear();
        theConfig.goodsBlacklist.clear();
        theConfig.m_vecFeeType.clear();
        theConfig.m_vecInvType.clear();
    }
};

TEST_F(SettingsSetEndpoints, FetchFillsTheSettingsSetKeepingEntrySwitches)
{
    // Values other than the defaults, so that "kept because absent" can be told apart from "never
    // set".
    theConfig.m_InvoiceSetups.checkCrossYear = 1;
    theConfig.m_InvoiceSetups.checkCrossYearText = "12-31";
    server.setAnswer("/setups/selInvoiceSetups", ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{
        "setId":30,"disHead":1,"repeatEntry":1,"openVererrorAgain":1,"payeeSwitch":1,"subsidyTicket":1,
        "openVersuccessClear":1,"orgBlacklist":"甲公司,乙/公司,","goodsBlacklist":"",
        "feeTypelist":"[{\"key\":\"交通费\",\"value\":[{\"name\":\"发票类型\",\"fieldKey\":\"t\",\"fieldValue\":\"92#93#\"}]},{\"key\":\"无规则\",\"value\":1}]"}})"));
    EXPECT_EQ(theWebClient.SelInvoiceSetups(7), 0);
    // The client adds mome and format after the method's own fields.
    EXPECT_EQ(FieldOrder(*server.lastRequest()), (Names{"orgId", "mome", "format"}));
    // A reference, so the checks after the second and third fetch see the new values as well.
    const InvoiceSetups& setups = theConfig.m_InvoiceSetups;
    EXPECT_EQ(setups.setId, 30);
    EXPECT_EQ(setups.disHead, 1);
    EXPECT_EQ(setups.openVererrorAgain, 1);  // kept as the service holds it
    EXPECT_EQ(setups.payeeSwitch, 1);
    EXPECT_EQ(setups.subsidyTicket, 1);
    EXPECT_EQ(setups.returnVoucher, 0);  // absent booleans read as off
    EXPECT_EQ(setups.openCheckLaw, 0);
    EXPECT_EQ(setups.falsePrint, 0);
    EXPECT_EQ(setups.checkCrossYear, 1);  // absent: kept
    EXPECT_EQ(setups.checkCrossYearText, QStringLiteral("12-31"));
    // The trailing comma adds no empty entry, and the slash in a name is turned into a hyphen:
    // "乙/公司" becomes "乙-公司".
    EXPECT_EQ(theConfig.orgBlacklist, (std::vector<QString>{"甲公司", "乙-公司"}));
    EXPECT_TRUE(theConfig.goodsBlacklist.empty());
    ASSERT_EQ(theConfig.m_vecFeeType.size(), 2u);
    ASSERT_EQ(theConfig.m_vecFeeType[0].rules.size(), 1u);
    // feeTypelist is JSON inside a JSON string, and a rule's values are split at the # sign:
    // "92#93#" gives 92 and 93, with nothing for the trailing sign.
    EXPECT_EQ(theConfig.m_vecFeeType[0].rules[0].fieldValue, (std::vector<QString>{"92", "93"}));
    // A value that is not an array leaves the fee type in the list, just without rules.
    EXPECT_TRUE(theConfig.m_vecFeeType[1].rules.empty());

    // The second answer covers the other forms. An empty checkCrossYear switches the check off and
    // clears its text, whereas an absent one kept both; true and 2 both read as 1; a feeTypelist
    // that is no array and a missing orgBlacklist empty their lists.
    server.setAnswer("/setups/selInvoiceSetups", ScriptedAnswer::Json(
        R"({"code":0,"msg":"成功","data":{"checkCrossYear":"","returnVoucher":true,"falsePrint":2,"feeTypelist":"{}"}})"));
    EXPECT_EQ(theWebClient.SelInvoiceSetups(7), 0);
    EXPECT_EQ(setups.checkCrossYear, 0);
    EXPECT_EQ(setups.checkCrossYearText, QString());
    EXPECT_EQ(setups.returnVoucher, 1);
    EXPECT_EQ(setups.falsePrint, 1);
    EXPECT_TRUE(theConfig.m_vecFeeType.empty());
    EXPECT_TRUE(theConfig.orgBlacklist.empty());

    // Code 0 with a message other than "成功" still returns 0, but the data is not taken: setId
    // reads 0 instead of the 1 sent, and the black list keeps its entry.
    theConfig.orgBlacklist = {"留"};
    server.setAnswer("/setups/selInvoiceSetups", ScriptedAnswer::Json(R"({"code":0,"msg":"失败","data":{"setId":1}})"));
    EXPECT_EQ(theWebClient.SelInvoiceSetups(7), 0);
    EXPECT_EQ(setups.setId, 0);
    EXPECT_EQ(theConfig.orgBlacklist.size(), 1u);
}

TEST_F(SettingsSetEndpoints, SavesSendTheirFieldsInOrder)
{
    QString msg;
    // Each row holds a path, the call and the body expected, in order. In the first row the flags
    // from disHead to openCheckLaw alternate between 1 and 0, so two neighbours swapped would
    // show. An empty id is still sent as a field.
    ExpectBodies(server, {
        {"/setups/updVerInvoiceSetups",
         [&] { return theWebClient.UpdVerInvoiceSetups(30, 5, 1, 0, 1, 0, 1, 0, "01-31", 1, &msg); },
         {{"setId", "30"}, {"uid", "5"}, {"disHead", "1"}, {"openOrgBlacklist", "0"}, {"openGoodsBlacklist", "1"},
          {"redChapterDetection", "0"}, {"repeatEntry", "1"}, {"openCheckLaw", "0"}, {"checkCrossYear", "01-31"},
          {"falsePrint", "1"}}},
        {"/setups/updInputInvoiceSetups", [&] { return theWebClient.UpdInputInvoiceSetups(30, 5, 1, 1, 0, 1, 1, &msg); },
         {{"setId", "30"}, {"uid", "5"}, {"openVersuccessClear", "1"}, {"openVererrorAgain", "1"}, {"payeeSwitch", "0"},
          {"subsidyTicket", "1"}, {"returnVoucher", "1"}}},
        {"/setups/updfeeTypelist", [&] { return theWebClient.UpdFeeTypeList(30, 5, "[]"); },
         {{"setId", "30"}, {"uid", "5"}, {"feeTypelist", "[]"}}},
        {"/setups/updateFeeType", [&] { return theWebClient.UpdateFeeType(5, "旧", "新"); },
         {{"uid", "5"}, {"oldName", "旧"}, {"newName", "新"}}},
        {"/setups/updateExpTemplate",
         [&] { return theWebClient.UpdateExpTemplate("5", "7", "", "1", "模板", "1,4", "a#甲", 1, "x#y", &msg); },
         {{"uid", "5"}, {"orgId", "7"}, {"id", ""}, {"isWhat", "1"}, {"name", "模板"}, {"invTypeList", "1,4"},
          {"template", "a#甲"}, {"isByGoodsExport", "1"}, {"exportRules", "x#y"}}},
        {"/setups/delTemplate", [&] { return theWebClient.DelTemplate("5", "7", "3", &msg); },
         {{"uid", "5"}, {"orgId", "7"}, {"id", "3"}}},
    });
}

TEST_F(SettingsSetEndpoints, BlackListsAreJoinedAndANameWithTheSeparatorIsRefused)
{
    server.setAnswer("/setups/updorgBlacklist", ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})"));
    server.setAnswer("/setups/updgoodsBlacklist", ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})"));
    const struct {
        std::vector<QString> entries;
        const char* sent;
    } cases[] = {{{"A", "B"}, "A,B"}, {{"A"}, "A"}, {{}, ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(theWebClient.UpdOrgBlacklist(30, 5, c.entries), 0);
        // The "?" stands for a missing field, so the empty list has to send an empty orgBlacklist
        // and may not leave it out.
        EXPECT_EQ(server.lastRequest()->text("orgBlacklist").value_or("?"), c.sent);
    }
    EXPECT_EQ(theWebClient.UpdGoodsBlacklist(30, 5, {"烟"}), 0);
    EXPECT_EQ(FieldOrder(*server.lastRequest()), (Names{"setId", "uid", "goodsBlacklist", "mome", "format"}));

    // The refusal has to come before anything is sent. Joined with commas, the two names would
    // read back as three: 甲, 乙 and 丙公司.
    const size_t before = server.requestCount();
    EXPECT_EQ(theWebClient.UpdOrgBlacklist(30, 5, {"甲", "乙,丙公司"}), CWebServiceClient::kRefusedEntry);
    EXPECT_EQ(server.requestCount(), before);
    QString error;
    QString joined;
    EXPECT_FALSE(CWebServiceClient::JoinEntries({"乙,丙公司"}, QLatin1Char(','), &joined, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("乙,丙公司")));
    InvFieldInfo column;
    column.CloudName = "amount";
    column.strOtherName = "金额,元";
    // A comma separates columns in the template text, so a caption containing one is refused. A #
    // sign in a caption is accepted, because reading splits a column at its first # only.
    EXPECT_FALSE(CWebServiceClient::TemplateText({column}, &joined, &error));
    column.strOtherName = "金额#元";
    EXPECT_TRUE(CWebServiceClient::TemplateText({column, column}, &joined, &error));
    EXPECT_EQ(joined, QStringLiteral("amount#金额#元,amount#金额#元"));
}

TEST_F(SettingsSetEndpoints, FeeTypeNamesAreReadOnCodeZero)
{
    // The entry already present shows that names are appended and the vector is not replaced.
    std::vector<QString> names{"已有"};
    server.setAnswer("/invoicereim/getFeeType", ScriptedAnswer::Json(R"({"code":0,"msg":"其他","data":["交通费","住宿费"]})"));
    EXPECT_EQ(theWebClient.GetFeeType(30, names), 0);
    EXPECT_EQ(FieldOrder(*server.lastRequest()), (Names{"setId", "mome", "format"}));
    EXPECT_EQ(names, (std::vector<QString>{"已有", "交通费", "住宿费"}));
    // The reverse of the answer above: here the message says success but the code is 3. Only the
    // code counts, so 3 is returned and "x" is not added.
    server.setAnswer("/invoicereim/getFeeType", ScriptedAnswer::Json(R"({"code":3,"msg":"成功","data":["x"]})"));
    EXPECT_EQ(theWebClient.GetFeeType(30, names), 3);
    EXPECT_EQ(names.size(), 3u);
}

TEST_F(SettingsSetEndpoints, TemplateColumnsAndTheKindFilter)
{
    // A comma starts a new column only where another key with a # sign follows, so ",a#甲,b" stays
    // one column with key ",a" and caption "甲,b". Text without any # sign becomes a caption with
    // an empty key, and empty text gives no columns.
    const struct {
        const char* text;
        std::vector<std::pair<QString, QString>> columns;
    } cases[] = {
        {"a#甲,b#乙,c#丙", {{"a", "甲"}, {"b", "乙"}, {"c", "丙"}}},
        {"a#甲,b#乙,c#丙,", {{"a", "甲"}, {"b", "乙"}, {"c", "丙"}}},
        {",a#甲,b", {{",a", "甲,b"}}},
        {"caption only", {{"", "caption only"}}},
        {"k#x#y", {{"k", "x#y"}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        const auto columns = CWebServiceClient::ParseTemplateColumns(QString::fromUtf8(c.text));
        // An ASSERT, because the loop below indexes both lists by the same counter.
        ASSERT_EQ(columns.size(), c.columns.size()) << c.text;
        for (size_t i = 0; i < columns.size(); ++i) {
            EXPECT_EQ(columns[i].CloudName, c.columns[i].first) << c.text;
            EXPECT_EQ(columns[i].strOtherName, c.columns[i].second) << c.text;
            EXPECT_TRUE(columns[i].vecDetail.empty());  // no dictionary yet
        }
    }

    // Only a first type with a 22nd field lends its sub-fields; a shorter one lends none.
    InvTypeInfo type;
    // With 21 fields the last index is 20, one short of the index 21 that is looked up.
    type.vecField.resize(21);
    theConfig.m_vecInvType = {type};
    EXPECT_TRUE(CWebServiceClient::ParseTemplateColumns("a#b")[0].vecDetail.empty());
    theConfig.m_vecInvType[0].vecField.resize(22);
    theConfig.m_vecInvType[0].vecField[21].vecDetail.resize(3);
    EXPECT_EQ(CWebServiceClient::ParseTemplateColumns("a#b")[0].vecDetail.size(), 3u);

    server.setAnswer("/setups/getTemplate", ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":[
        {"id":1,"isWhat":2,"name":"other kind","template":"a#b"},
        {"id":2,"isWhat":1,"orgId":7,"name":"标准","invTypeList":"1,4","template":"x#X,y#Y","isByGoodsExport":true}]})"));
    std::vector<ExportModInfo> templates;
    QString msg;
    EXPECT_EQ(theWebClient.GetTemplate("7", "1", templates, &msg), 0);
    EXPECT_EQ(FieldOrder(*server.lastRequest()), (Names{"orgId", "isWhat", "mome", "format"}));
    // The service sent two templates, but the one with isWhat 2 does not match the requested "1",
    // so the client drops it.
    ASSERT_EQ(templates.size(), 1u);
    EXPECT_EQ(templates[0].id, 2);
    EXPECT_TRUE(templates[0].isByGoodsExport);
    // The scripted template has no exportRules; it reads as an empty text.
    EXPECT_EQ(templates[0].exportRules, QString());
    EXPECT_EQ(templates[0].templateColumns.size(), 2u);
}
