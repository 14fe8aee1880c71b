/*
 * Tests how invoice answers in JSON become the records the program shows: face fields, check
 * results, travel legs and single keys. Field and Type build a small dictionary, and the fixture's
 * Read hands it with the parsed text to ParseInvoiceVal; one test instead swaps the dictionary
 * into theConfig and puts the old one back. Check results and travel legs arrive as JSON text
 * inside a string member, so their tests wrap the text in an invoice object first. Check results
 * are also compared with a plain jsoncpp parse of the same text.
 */
#include "webservice/CWebServiceClient.h"
#include "webservice/InvoiceAnswerReader.h"

#include "foundation/CGlobalConfig.h"
#include "foundation/CJsonParsing.h"
#include "webservice/AnswerMembers.h"
#include "webservice/CheckResultsScan.h"

#include <json/reader.h>

#include <tuple>

#include <gtest/gtest.h>

namespace {

// Builds one dictionary field; `details` names the columns of a goods list and stays empty for a
// field with a single value.
InvFieldInfo Field(const char* cloud, const char* caption, std::vector<const char*> details = {})
{
    InvFieldInfo field;
    field.CloudName = cloud;
    field.FieldName = QString::fromUtf8(caption);
    // Both numbers differ from zero, so a test can see which of them reaches a value entry:
    // bEditShow comes back as 1, nImperSort as 0.
    field.bEditShow = 1;
    field.nImperSort = 3;
    for (const char* key : details) {
        InvFieldDetail detail;
        detail.CloudName = key;
        // Each detail carries the cloud name of the field it belongs to, besides its own key.
        detail.parentField = cloud;
        field.vecDetail.push_back(detail);
    }
    return field;
}

InvTypeInfo Type(int index, const char* name, std::vector<InvFieldInfo> fields)
{
    InvTypeInfo type;
    type.InvoiceTypeIndex = index;
    type.InvoiceTypeName = QString::fromUtf8(name);
    // The list was taken by value, so moving it here spares a second copy of the fields and their
    // details.
    type.vecField = std::move(fields);
    return type;
}

// A failed parse is reported together with its text but does not end the test, because EXPECT_TRUE
// carries on. The root is returned by value, since `json` ends with this function.
Json::Value Parse(const std::string& text)
{
    CJsonParsing json;
    EXPECT_TRUE(json.Parse(text)) << text;
    return json.Root();
}

// A small dictionary: VAT invoices with goods lines, a railway ticket, and attachments.
class InvoiceReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order of fields fixes the indices the tests use, and type 101 has to stay last
        // because one test removes it with pop_back. Its own field "unused" does not show up in
        // results: attachments take their fields from m_annexes.
        m_types = {Type(1, "增值税专用发票", {Field("invoiceNumber", "发票号码"), Field("amount", "金额"),
                                             Field("invoiceLists", "货物", {"commodityName", "unit"}), Field("state", "状态")}),
                   Type(20, "火车票", {Field("trainNumber", "车次")}),
                   Type(101, "附件", {Field("unused", "不用")})};
        // This list is searched by the answer's annexType, so its 3 is a number apart from the
        // invoice types above.
        m_annexes = {Type(3, "合同", {Field("contractNo", "合同编号"), Field("party", "对方")})};
    }
    // The dictionaries are looked at on each call, so a test can change m_types between two reads
    // and see the effect.
    std::vector<InvFieldInfo> Read(const std::string& text) const
    {
        return InvoiceAnswerReader::ParseInvoiceVal(Parse(text), m_types, m_annexes);
    }
    std::vector<InvTypeInfo> m_types;
    std::vector<InvTypeInfo> m_annexes;
};

// Checks that values become text whatever their JSON kind: the string "0012" keeps its zeros, the
// integer 0 becomes "0", and state 2 becomes its display name.
TEST_F(InvoiceReader, PlainFieldsIntegersAndStateNames)
{
    const auto fields = Read(R"({"invoiceType":{"value":1},"val":{"invoiceNumber":"0012","amount":0,
        "invoiceLists":[],"state":2}})");
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_EQ(fields[0].strValue, "0012");
    EXPECT_EQ(fields[0].FieldName, QStringLiteral("发票号码"));
    EXPECT_EQ(fields[0].bEditShow, 1);
    EXPECT_EQ(fields[0].nImperSort, 0);  // positions are not copied into values
    EXPECT_EQ(fields[1].strValue, "0");
    EXPECT_EQ(fields[2].strValue, "");   // an empty goods list still gives its entry
    EXPECT_TRUE(fields[2].vecDetail.empty());
    EXPECT_EQ(fields[3].strValue, QStringLiteral("疑票"));

    // The left side is pasted into the JSON as it stands, so it holds a bare number or a quoted
    // string. Codes 1 and 2 have names in either tested form, while "3" has none and is shown as
    // sent.
    const std::pair<const char*, QString> states[] = {{"1", QStringLiteral("正常")}, {"\"2\"", QStringLiteral("疑票")},
                                                       {"\"3\"", "3"}, {"\"\"", ""}};
    // Only "state" is sent here. The goods list is absent and leaves no entry, so the result is
    // invoiceNumber, amount, state, and the state sits at index 2 instead of 3.
    for (const auto& [json, shown] : states)
        EXPECT_EQ(Read(std::string(R"({"invoiceType":{"value":1},"val":{"state":)") + json + "}}")[2].strValue, shown) << json;
}

// Covers the flat text made from goods lines. Columns are written as key:value and joined by
// "&0_0&", lines are joined by "&&", and a column the line lacks gets a single space. The third
// line has no known key, yet still yields both columns.
TEST_F(InvoiceReader, GoodsLineTextAndMissingLists)
{
    auto fields = Read(R"({"invoiceType":{"value":1},"val":{"invoiceNumber":"1",
        "invoiceLists":[{"commodityName":"纸","unit":"箱"},{"commodityName":"笔"},{"other":"x"}]}})");
    ASSERT_EQ(fields.size(), 4u);
    EXPECT_EQ(fields[2].strValue, QStringLiteral("commodityName:纸&0_0&unit:箱&&commodityName:笔&0_0&unit: "
                                                 "&&commodityName: &0_0&unit: "));
    // A list the answer lacks, or one of another kind, leaves no entry: the list is shorter.
    fields = Read(R"({"invoiceType":{"value":1},"val":{"invoiceNumber":"1"}})");
    ASSERT_EQ(fields.size(), 3u);
    // With the list entry gone, "state" moves up to index 2. Code that reads entries by position
    // must allow for this, while "amount", a plain field the answer lacks, keeps its place with an
    // empty value.
    EXPECT_EQ(fields[2].CloudName, "state");
    EXPECT_EQ(fields[1].strValue, "");
    EXPECT_EQ(Read(R"({"invoiceType":{"value":1},"val":{"invoiceLists":"x"}})").size(), 3u);
    // A null list counts as an empty one and keeps its entry, so four come back, whereas the
    // string "x" one line earlier leaves three.
    EXPECT_EQ(Read(R"({"invoiceType":{"value":1},"val":{"invoiceLists":null}})").size(), 4u);
}

TEST_F(InvoiceReader, GoodsLinesWithNonAsciiKeysOtherKindsAndBrokenBytes)
{
    // Field serves here just as a quick way to build the details; GoodsLineText gets the rows and
    // details directly, without a dictionary lookup.
    const std::vector<InvFieldDetail> details = Field("goods", "货物", {"名称", "quantity", "price"}).vecDetail;
    // The second row shows two cases that are easily confused: its absent name is written as one
    // space, while its null price is written as nothing after the colon.
    Json::Value rows = Parse(R"([{"名称":"纸","quantity":3,"price":true},{"quantity":1.5,"price":null}])");
    EXPECT_EQ(InvoiceAnswerReader::GoodsLineText(rows, details),
              QStringLiteral("名称:纸&0_0&quantity:3&0_0&price:true&&名称: &0_0&quantity:1.5&0_0&price:"));

    // A cell whose bytes are no well-formed UTF-8 reads as that cell converted on its own.
    const std::vector<InvFieldDetail> ascii = Field("goods", "货物", {"a", "b"}).vecDetail;
    rows = Json::Value(Json::arrayValue);
    // The first cell ends inside a three-byte sequence and the second starts with a lone
    // continuation byte. The expected text converts each cell separately, so the damage in one
    // cell must not change the other or the separators.
    rows[0]["a"] = std::string("x\xE4\xB8");
    rows[0]["b"] = std::string("\xB8y");
    EXPECT_EQ(InvoiceAnswerReader::GoodsLineText(rows, ascii),
              "a:" + QString::fromUtf8("x\xE4\xB8") + "&0_0&b:" + QString::fromUtf8("\xB8y"));
    // A well-formed U+FFFD in a cell is kept as it is.
    rows[0]["a"] = std::string("\xEF\xBF\xBD");
    // QString::fromUtf8 also writes U+FFFD for bytes it cannot decode, so finding that character
    // in converted text does not by itself prove that a cell was broken.
    rows[0]["b"] = "y";
    EXPECT_EQ(InvoiceAnswerReader::GoodsLineText(rows, ascii), QStringLiteral("a:\uFFFD&0_0&b:y"));
    // No rows give a null string, which is stricter than an empty one: a comparison with "" would
    // accept both.
    EXPECT_TRUE(InvoiceAnswerReader::GoodsLineText(Json::Value(Json::arrayValue), ascii).isNull());
}

// For type 101 two lookups must succeed: 101 in the invoice dictionary, then annexType in the
// attachment dictionary. Type 3 yields its two fields, with "party" empty because the answer lacks
// it; an unknown annexType 4, or none, yields nothing.
TEST_F(InvoiceReader, AttachmentsTakeTheAttachmentDictionary)
{
    auto fields = Read(R"({"invoiceType":{"value":101},"annexType":{"value":3},"val":{"contractNo":"HT-9"}})");
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_EQ(fields[0].strValue, "HT-9");
    EXPECT_EQ(fields[1].CloudName, "party");
    EXPECT_TRUE(Read(R"({"invoiceType":{"value":101},"annexType":{"value":4},"val":{"contractNo":"x"}})").empty());
    EXPECT_TRUE(Read(R"({"invoiceType":{"value":101},"val":{"contractNo":"x"}})").empty());
    // Without an invoice-dictionary entry for attachments nothing is read.
    m_types.pop_back();
    EXPECT_TRUE(Read(R"({"invoiceType":{"value":101},"annexType":{"value":3},"val":{"contractNo":"x"}})").empty());
}

TEST_F(InvoiceReader, UnknownTypesAndOddKindsGiveNoFaceFields)
{
    EXPECT_TRUE(Read(R"({"invoiceType":{"value":77},"val":{"invoiceNumber":"1"}})").empty());
    EXPECT_TRUE(Read(R"({"val":{"invoiceNumber":"1"}})").empty());
    EXPECT_EQ(Read(R"({"invoiceType":{"value":"1"},"val":{"x":1}})").size(), 0u);  // code as text reads 0
    // An array where text is expected keeps its entry with an empty value. The absent goods list
    // is the one field that drops out, which leaves three of four.
    auto fields = Read(R"({"invoiceType":{"value":1},"val":{"invoiceNumber":[1],"amount":1.5,"state":null}})");
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0].strValue, "");
    // Face fields count as present when "val" is an object with at least one member; an empty
    // object, an array or no "val" at all gives false.
    EXPECT_FALSE(InvoiceAnswerReader::HasFaceFields(Parse(R"({"val":{}})")));
    EXPECT_FALSE(InvoiceAnswerReader::HasFaceFields(Parse(R"({"val":[]})")));
    EXPECT_FALSE(InvoiceAnswerReader::HasFaceFields(Parse(R"({"x":1})")));
    EXPECT_TRUE(InvoiceAnswerReader::HasFaceFields(Parse(R"({"val":{"a":"1"}})")));
}

// Goes through CWebServiceClient, which takes no dictionary argument and reads the one in
// theConfig.
TEST_F(InvoiceReader, WebObjectUsesTheConfiguredDictionaries)
{
    const auto saved = theConfig.m_vecInvType;
    theConfig.m_vecInvType = m_types;
    const auto fields = CWebServiceClient::ParseInvoiceVal(Parse(R"({"invoiceType":{"value":20},"val":{"trainNumber":"G12"}})"));
    // The old list goes back before the ASSERT below, because a failing ASSERT leaves the function
    // at once and other tests in the process would then see this dictionary.
    theConfig.m_vecInvType = saved;
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0].strValue, "G12");
}

// linkInfo is a string that itself contains JSON, so the text is stored unparsed and may be
// malformed without spoiling the invoice around it.
Json::Value WithLinkInfo(const std::string& linkInfo)
{
    Json::Value invoice(Json::objectValue);
    invoice["linkInfo"] = linkInfo;
    return invoice;
}

// The outer brace is left open so that a test can append either "}" or further checks. On its own
// this text is not valid JSON.
const std::string kSevenChecks = R"({"ocrRecog":{"code":1,"msg":"识别成功"},"redChapter":{"code":5,"msg":""},
    "autoVer":{"code":2,"msg":"a"},"disHead":{"code":0,"msg":"b"},"orgBlacklist":{"code":0,"msg":"c"},
    "goodsBlacklist":{"code":0,"msg":"d"},"repeatEntry":{"code":3,"msg":"e"})";

std::vector<QString> Names(const std::vector<CheckInfo>& checks)
{
    std::vector<QString> names;
    for (const auto& check : checks)
        names.push_back(check.name);
    return names;
}

// Results follow the reader's table, not the text: breakLaw is sent eighth but comes out third.
// It, checkCrossYear and falsePrint appear when sent, and code 5 adds the ignored mark to
// falsePrint alone, though redChapter and breakLaw carry 5 too.
TEST(InvoiceCheckResults, TableOrderOptionalChecksAndTheIgnoredMark)
{
    std::vector<CheckInfo> checks;
    InvoiceAnswerReader::ReadLinkInfo(WithLinkInfo(kSevenChecks + "}"), InvoiceAnswerReader::CheckSet::All, checks);
    ASSERT_EQ(checks.size(), 7u);
    EXPECT_EQ(checks[0].key, "ocrRecog");
    EXPECT_EQ(checks[0].msg, QStringLiteral("识别成功"));
    EXPECT_EQ(checks[1].name, QStringLiteral("红章检测"));  // code 5 elsewhere keeps the plain name
    EXPECT_EQ(checks[2].key, "autoVer");
    EXPECT_EQ(checks[6].code, 3);

    checks.clear();
    const std::string all = kSevenChecks + R"(,"breakLaw":{"code":5,"msg":"x"},"checkCrossYear":{"code":1,"msg":""},
        "falsePrint":{"code":5,"msg":"ignored"}})";
    InvoiceAnswerReader::ReadLinkInfo(WithLinkInfo(all), InvoiceAnswerReader::CheckSet::All, checks);
    const std::vector<QString> expected = {
        QStringLiteral("OCR识别"), QStringLiteral("红章检测"), QStringLiteral("税收违法失信企业"), QStringLiteral("自动查验"),
        QStringLiteral("购方名称检测"), QStringLiteral("企业黑名单检测"), QStringLiteral("货物黑名单检测"),
        QStringLiteral("重复录入检测"), QStringLiteral("跨年发票检测"), QStringLiteral("套打发票检测[已忽略]")};
    EXPECT_EQ(Names(checks), expected);

    checks.clear();
    InvoiceAnswerReader::ReadLinkInfo(WithLinkInfo(all), InvoiceAnswerReader::CheckSet::WithoutCrossYear, checks);
    // The full text holds ten checks. Leaving out the cross-year check gives nine, and leaving out
    // the false-print check as well gives eight, ending with repeatEntry.
    EXPECT_EQ(checks.size(), 9u);
    EXPECT_EQ(checks.back().key, "falsePrint");
    checks.clear();
    InvoiceAnswerReader::ReadLinkInfo(WithLinkInfo(all), InvoiceAnswerReader::CheckSet::WithoutCrossYearOrFalsePrint, checks);
    EXPECT_EQ(checks.size(), 8u);
    EXPECT_EQ(checks.back().key, "repeatEntry");

    // Text that is empty, not JSON or cut short yields no checks at all, not even the seven that
    // are otherwise reported without being sent.
    for (const std::string bad : {"", "not json", "[1,2"}) {
        checks.clear();
        InvoiceAnswerReader::ReadLinkInfo(WithLinkInfo(bad), InvoiceAnswerReader::CheckSet::All, checks);
        EXPECT_TRUE(checks.empty()) << bad;
    }
    checks.clear();
    InvoiceAnswerReader::ReadLinkInfo(Json::Value(Json::objectValue), InvoiceAnswerReader::CheckSet::All, checks);
    EXPECT_TRUE(checks.empty());
}

// What jsoncpp's own parse of the text gives for every check, in table order (all checks read).
std::vector<std::tuple<QString, int, QString>> ChecksByJsoncpp(const std::string& text)
{
    // The flag marks checks that are reported just when the text has them; the other seven get an
    // entry regardless. The order must match the reader's table, since the lists are compared
    // element by element.
    static const std::pair<const char*, bool> kKeys[] = {
        {"ocrRecog", false}, {"redChapter", false},    {"breakLaw", true},       {"autoVer", false},
        {"disHead", false},  {"orgBlacklist", false},  {"goodsBlacklist", false}, {"repeatEntry", false},
        {"checkCrossYear", true}, {"falsePrint", true}};
    std::vector<std::tuple<QString, int, QString>> checks;
    Json::Reader reader;
    Json::Value root;
    // The last argument turns off the collecting of comments; jsoncpp's default reader still
    // accepts them in the text.
    if (text.empty() || !reader.parse(text, root, false))
        return checks;
    for (const auto& [key, onlyWhenPresent] : kKeys) {
        // isObject has to come first, because jsoncpp's isMember may not be called on an array or
        // a number, and texts such as "[1]" and "5" pass through here.
        if (onlyWhenPresent && !(root.isObject() && root.isMember(key)))
            continue;
        const Json::Value& item = webservice::MemberOf(root, key);
        checks.emplace_back(key, webservice::IntOf(item, "code"), QString::fromStdString(webservice::TextOf(item, "msg")));
    }
    return checks;
}

// ScanCheckResults returns whether it could read the text by itself. Each case pins that answer,
// then demands that ReadLinkInfo agree with jsoncpp either way, so a shortcut may decline a text
// but may not read it differently.
TEST(InvoiceCheckResults, PlainTextsAreReadInPlaceAndEveryOtherTextAsJsoncppReadsIt)
{
    struct Case {
        std::string text;
        bool readInPlace;
    };
    // The scan accepts extra scalar members, repeated names and raw bytes. It declines escapes,
    // comments, nested values inside a check, codes that are not plain integers, and ten-digit
    // numbers: 123456789 is read in place, but 1234567890 is declined although it fits an int.
    const Case cases[] = {
        {kSevenChecks + "}", true},
        {" \r\n{ \"ocrRecog\" :\t{ \"code\" : -12 , \"msg\" : \"识别成功\" } ,\n\"breakLaw\":{}}\n ", true},
        {R"({"ocrRecog":{"code":1,"msg":"a"},"ocrRecog":{"code":2}})", true},   // the last of a name holds
        {R"({"ocrRecog":{"code":1,"msg":"a"},"ocrRecog":7,"falsePrint":"x"})", true},  // no object: 0 and ""
        {R"({"autoVer":{"code":1,"code":4,"msg":"x","msg":"y","level":"high","n":3,"ok":true,"z":null}})", true},
        {"{\"autoVer\":{\"code\":123456789,\"msg\":\"\xff\xfe\"},\"非\":{\"code\":0}}", true},  // bytes as they are
        {"{}", true},
        {R"({"ocrRecog":{"code":1,"msg":"a\"b\u4e2d"}})", false},
        {R"({"ocrRecog":{"code":1} /* note */})", false},
        {R"({"ocrRecog":{"code":1}} trailing text)", false},
        {"[1]", false},
        {"5", false},
        {R"({"ocrRecog":{"code":1.5},"autoVer":{"code":1e2},"disHead":{"code":007}})", false},
        {R"({"ocrRecog":{"code":-0},"autoVer":{"code":2147483648},"disHead":{"code":1234567890}})", false},
        {R"({"ocrRecog":{"code":9999999999}})", false},  // ten digits: declined without overflow
        {R"({"ocrRecog":{"code":"1","msg":3},"autoVer":{"msg":true}})", false},
        {R"({"ocrRecog":{"code":1,"detail":{"a":[1]}}})", false},
        {R"({"ocrRecog":{"code":1},})", false},
        {R"({"ocrRecog":{"code":1})", false},
        {R"({"ocrRecog":{"code":truex}})", false},
    };
    for (const Case& c : cases) {
        std::vector<webservice::ScannedCheck> scanned;
        EXPECT_EQ(webservice::ScanCheckResults(c.text, scanned), c.readInPlace) << c.text;
        std::vector<CheckInfo> checks;
        InvoiceAnswerReader::ReadLinkInfo(WithLinkInfo(c.text), InvoiceAnswerReader::CheckSet::All, checks);
        // Key, code and message are compared; the display name is left out because jsoncpp's side
        // has none.
        std::vector<std::tuple<QString, int, QString>> read;
        for (const CheckInfo& check : checks)
            read.emplace_back(check.key, check.code, check.msg);
        EXPECT_EQ(read, ChecksByJsoncpp(c.text)) << c.text;
    }
}

// The amount arrives as a number and is kept as text with six decimals, so 120 becomes
// "120.000000". A leg without an amount gets empty text, not a zero, and an empty object still
// counts as a leg.
TEST(InvoiceTravelLegs, LegsWithTheirAmountText)
{
    Json::Value invoice(Json::objectValue);
    invoice["allopatry"] = R"([{"invId":7,"leaveDate":"2024-01-02","from":"北京","arriveDate":"2024-01-03","to":"上海",
        "vehicle":"高铁","invCount":2,"amount":120},{"from":"上海","amount":35.5},{}])";
    std::vector<TravelAllopatry> legs;
    InvoiceAnswerReader::ReadAllopatry(invoice, legs);
    ASSERT_EQ(legs.size(), 3u);
    EXPECT_EQ(legs[0].invId, 7);
    EXPECT_EQ(legs[0].to, QStringLiteral("上海"));
    EXPECT_EQ(legs[0].invCount, 2);
    EXPECT_EQ(legs[0].amount, "120.000000");
    EXPECT_EQ(legs[1].amount, "35.500000");
    EXPECT_EQ(legs[1].vehicle, "");
    EXPECT_EQ(legs[2].amount, "");

    // An object in place of the list, broken text and empty text all give no legs.
    for (const char* bad : {"{\"a\":1}", "nonsense", ""}) {
        legs.clear();
        invoice["allopatry"] = bad;
        InvoiceAnswerReader::ReadAllopatry(invoice, legs);
        EXPECT_TRUE(legs.empty()) << bad;
    }
}

// The coded members do not share one layout: the number is under "value" or "val", the text under
// "description" or "desc". ReadKey has to know which applies to each key.
TEST(InvoiceObjectKeys, CatalogueAndConversions)
{
    const Json::Value invoice = Parse(R"({"purId":12,"bid":3,"angle":90,"imgPath":"a/b.jpg","operator":"王",
        "invoiceType":{"value":20,"description":"火车票"},"examineState":{"val":2,"description":"查验成功"},
        "veragainState":{"value":2,"desc":"疑票"},"inputType":{"value":4},"annexType":{"value":3,"description":"合同"},
        "billingDate":"2019年01月02日","totalAmount":"35.5元","createTime":"2019-01-02 10:20:30.0","inputTime":"t"})");
    InvoiceInfo record;
    for (const char* key : {"purId", "bid", "angle", "imgPath", "operator", "invoiceType", "examineState", "veragainState",
                            "inputType", "annexType", "billingDate", "totalAmount", "createTime", "inputTime"})
        EXPECT_TRUE(InvoiceAnswerReader::ReadKey(invoice, key, record)) << key;
    // Neither key is in this invoice, and ReadKey reports that by returning false.
    EXPECT_FALSE(InvoiceAnswerReader::ReadKey(invoice, "cause", record));
    EXPECT_FALSE(InvoiceAnswerReader::ReadKey(invoice, "unknownKey", record));
    EXPECT_EQ(record.invId, 12);
    EXPECT_EQ(record.angle, 90);
    EXPECT_EQ(record.operatorName, QStringLiteral("王"));
    EXPECT_EQ(record.invoiceTypeCode, 20);
    EXPECT_EQ(record.invoiceTypeText, QStringLiteral("火车票"));
    EXPECT_EQ(record.examineStateCode, 2);
    EXPECT_EQ(record.veragainStateText, QStringLiteral("疑票"));
    EXPECT_EQ(record.inputType, 4);
    EXPECT_EQ(record.annexTypeCode, 3);
    EXPECT_EQ(record.annexTexts[AnnexText::annexTypeText], QStringLiteral("合同"));
    EXPECT_EQ(record.annexTexts[AnnexText::inputTime], "t");

    // The conversions are separate calls on the stored text, so the caller decides whether they
    // apply. They turn the date into 2019-01-02, drop the currency sign after 35.5 and cut the
    // fraction from the time.
    EXPECT_EQ(InvoiceAnswerReader::RailwayBillingDate(record.invoiceTexts[InvoiceText::billingDate]), "2019-01-02");
    EXPECT_EQ(InvoiceAnswerReader::RailwayTotalAmount(record.invoiceTexts[InvoiceText::totalAmount]), "35.5");
    EXPECT_EQ(InvoiceAnswerReader::TrimCreateTime(record.invoiceTexts[InvoiceText::createTime]), "2019-01-02 10:20:30");
    // A creation time of "0" becomes empty text.
    EXPECT_EQ(InvoiceAnswerReader::TrimCreateTime("0"), "");
}

}  // namespace
