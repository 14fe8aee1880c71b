// The organisation's settings set: switches, black lists, fee types and export templates.
#include "webservice/CWebServiceClient.h"

#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "webservice/AnswerMembers.h"
#include "webservice/EndpointAnswer.h"
#include "webservice/OrderedJsonWriter.h"

#include <json/reader.h>

using webservice::EndpointAnswer;
using webservice::HasMember;
using webservice::IntOf;
using webservice::MemberOf;
using webservice::PlainTextOf;
using webservice::ResultWithMessage;
using webservice::TextOf;

namespace {

// Counted from zero, so an invoice type needs at least 22 fields before this index may be used;
// GoodsLineColumns checks that.
constexpr int kGoodsLinesField = 21;  // the goods-line field of an invoice type; its sub-fields are the line columns

// A boolean member: 1 when present and true or non-zero, else 0.
int FlagOf(const Json::Value& data, const char* key)
{
    const Json::Value& value = MemberOf(data, key);
    // The null test comes first, so ToBool is never asked to convert a null value. The conditional
    // applies to the whole && expression, which keeps the result to exactly 0 or 1.
    return !value.isNull() && CJsonParsing::ToBool(value) ? 1 : 0;
}

// Reads back the comma-joined form that PostBlacklist sends. The text is converted as a whole
// before it is split.
std::vector<QString> SplitBlacklist(const Json::Value& data, const char* key)
{
    return theCommonTool.SplitString(QStringLiteral(","), CWebServiceClient::ToUrlSafeText(TextOf(data, key)));
}

}  // namespace

// Turns the service's JSON text into fee types. For example,
// [{"key":"Travel","value":[{"name":"n","fieldKey":"k","fieldValue":"a#b"}]}] gives one fee type,
// Travel, with one rule whose values are a and b. FeeTypeListText writes the same shape.
std::vector<FeeTypeInfo> CWebServiceClient::ParseFeeTypeList(const std::string& text)
{
    // Whatever the reader could make of the text counts, as the service's own list has always been read.
    Json::Value list;
    Json::Reader reader;
    // The return value is not used; the array test below decides whether there is something to
    // read.
    reader.parse(text, list, true);
    std::vector<FeeTypeInfo> feeTypes;
    // Empty text, or JSON that is not an array, ends as an empty list and not as an error the
    // caller could notice.
    if (!list.isArray()) return feeTypes;
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        const Json::Value& element = list[i];
        FeeTypeInfo feeType;
        feeType.name = PlainTextOf(element, "key");
        const Json::Value& rules = MemberOf(element, "value");
        // A fee type without a rules array is still added, with no rules, so its name is not lost.
        if (rules.isArray()) {
            for (Json::ArrayIndex r = 0; r < rules.size(); ++r) {
                const Json::Value& rule = rules[r];
                feeType.rules.push_back({PlainTextOf(rule, "name"), PlainTextOf(rule, "fieldKey"),
                                         theCommonTool.SplitString(QStringLiteral("#"), PlainTextOf(rule, "fieldValue"))});
            }
        }
        feeTypes.push_back(std::move(feeType));
    }
    return feeTypes;
}

// Writes the text that ParseFeeTypeList reads. It is all or nothing: text is assigned only after
// every rule has been joined, so a refused value leaves the caller's string untouched.
bool CWebServiceClient::FeeTypeListText(const std::vector<FeeTypeInfo>& feeTypes, QString* text, QString* error)
{
    OrderedJsonArray list;
    for (const FeeTypeInfo& feeType : feeTypes) {
        OrderedJsonArray rules;
        for (const FeeRuleInfo& rule : feeType.rules) {
            QString values;
            // The values a and b are stored as "a#b". A value that itself held a '#' would come
            // back as two values, so JoinEntries refuses it and fills error.
            if (!JoinEntries(rule.fieldValue, QLatin1Char('#'), &values, error)) return false;
            rules.append(OrderedJsonObject().add("name", rule.name).add("fieldKey", rule.fieldKey).add("fieldValue", values));
        }
        list.append(OrderedJsonObject().add("key", feeType.name).add("value", rules));
    }
    // With a null text the call still checks every value, and only the result is dropped.
    if (text) *text = list.toQString();
    return true;
}

namespace {

// Shared by both black lists, which differ only in path and in the form key that carries the
// entries. The list is joined before the post, so a refused entry means that no request is made.
int PostBlacklist(CWebServiceClient& client, const char* path, const char* key, int setId, int uid,
                  const std::vector<QString>& list)
{
    QString joined;
    // No error text is asked for, so the caller learns of an entry containing a comma only through
    // kRefusedEntry.
    if (!CWebServiceClient::JoinEntries(list, QLatin1Char(','), &joined, nullptr))
        return CWebServiceClient::kRefusedEntry;
    return EndpointAnswer(client.PostForm(path, CWebServiceClient::FormBody({{"setId", CWebServiceClient::CodedValue(setId)},
                                                                              {"uid", CWebServiceClient::CodedValue(uid)},
                                                                              {key, CWebServiceClient::CodedValue(joined)}})))
        .result();
}

}  // namespace

// Joins entries so that splitting at the separator can find them again: {"a","b"} with ',' gives
// "a,b". An empty vector gives an empty string and true. On a refusal joined keeps its old
// content.
bool CWebServiceClient::JoinEntries(const std::vector<QString>& entries, QChar separator, QString* joined,
                                    QString* error)
{
    QString text;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].contains(separator)) {
            // Both placeholders are filled in a single arg call, so an entry that happens to
            // contain "%2" is shown as typed instead of being replaced.
            if (error) *error = QStringLiteral("“%1”中含有分隔符“%2”，无法保存，请去掉该字符后重试。").arg(entries[i], separator);
            return false;
        }
        // The test is on the index and not on whether text is empty: {"","b"} must give ",b", as
        // an empty first entry still takes its place.
        if (i > 0) text += separator;
        text += entries[i];
    }
    if (joined) *joined = text;
    return true;
}

// Writes each column as CloudName#strOtherName and joins the columns with commas, for instance
// "code#Code,date#Date". ParseTemplateColumns reads this form, so a change to either separator
// must be made in both methods.
bool CWebServiceClient::TemplateText(const std::vector<InvFieldInfo>& columns, QString* text, QString* error)
{
    std::vector<QString> items;
    for (const InvFieldInfo& column : columns) {
        // Only CloudName is checked for '#', because the reader cuts at the first one. A '#' in
        // strOtherName survives: "a#b#c" reads back as a and "b#c".
        if (column.CloudName.contains(QLatin1Char('#'))) {
            if (error) *error = QStringLiteral("字段“%1”中含有分隔符“#”，无法保存。").arg(column.CloudName);
            return false;
        }
        items.push_back(column.CloudName + QLatin1Char('#') + column.strOtherName);
    }
    // The comma check covers both names, since each item already holds the pair; the error then
    // quotes the whole pair.
    return JoinEntries(items, QLatin1Char(','), text, error);
}

// Reads "code#Code,Note" as two columns: the first has CloudName code and strOtherName Code; the
// second has no '#', so its CloudName stays empty and the whole item becomes strOtherName.
std::vector<InvFieldInfo> CWebServiceClient::ParseTemplateColumns(const QString& text)
{
    std::vector<InvFieldInfo> columns;
    // Every column gets the goods-line columns, so that a goods-line column can be exported in full.
    const std::vector<InvFieldDetail> goodsLineColumns = GoodsLineColumns();

    QString remaining = text;
    for (bool last = false; !last;) {
        const qsizetype comma = remaining.indexOf(QLatin1Char(','));
        QString item;
        if (comma > 0) {
            item = remaining.left(comma);
            remaining = remaining.mid(comma + 1);
        } else {
            item = remaining;
            last = true;
        }
        // Ends the loop for empty text and after a trailing comma: "a#b," gives one column, not a
        // second, blank one.
        if (item.isEmpty()) break;
        InvFieldInfo column;
        const qsizetype hash = item.indexOf(QLatin1Char('#'));
        column.CloudName = hash >= 0 ? item.left(hash) : QString();
        column.strOtherName = hash >= 0 ? item.mid(hash + 1) : item;
        // Each column gets its own copy, fetched once before the loop because the list does not
        // depend on the column.
        column.vecDetail = goodsLineColumns;
        columns.push_back(std::move(column));
    }
    return columns;
}

// Takes the line columns from the first configured invoice type only. The result is empty while no
// types are loaded or the first has 21 fields or fewer, so templates parsed before then carry no
// line columns.
std::vector<InvFieldDetail> CWebServiceClient::GoodsLineColumns()
{
    if (theConfig.m_vecInvType.empty() || theConfig.m_vecInvType.front().vecField.size() <= kGoodsLinesField) return {};
    return theConfig.m_vecInvType.front().vecField[kGoodsLinesField].vecDetail;
}

// Loads the organisation's settings into the shared theConfig. A failed answer returns before the
// first assignment, so the settings held so far stay in force.
int CWebServiceClient::SelInvoiceSetups(int orgId)
{
    const EndpointAnswer answer(PostForm("/setups/selInvoiceSetups", FormBody({{"orgId", CodedValue(orgId)}})));
    if (!answer.succeeded()) return answer.result();
    const Json::Value& data = answer.data();

    theConfig.orgBlacklist = SplitBlacklist(data, "orgBlacklist");
    theConfig.goodsBlacklist = SplitBlacklist(data, "goodsBlacklist");

    InvoiceSetups& setups = theConfig.m_InvoiceSetups;
    // The entry switches are kept as the service holds them: a settings page that saw them as off
    // would erase them with its next save.
    setups.openVererrorAgain = IntOf(data, "openVererrorAgain");
    setups.openVersuccessClear = IntOf(data, "openVersuccessClear");
    setups.payeeSwitch = IntOf(data, "payeeSwitch");
    setups.subsidyTicket = IntOf(data, "subsidyTicket");
    // Read through FlagOf because this member may be a boolean; the setting becomes 0 or 1,
    // whereas IntOf is used for the switches whose number is kept.
    setups.returnVoucher = FlagOf(data, "returnVoucher");
    setups.disHead = IntOf(data, "disHead");
    setups.redChapterDetection = IntOf(data, "redChapterDetection");
    setups.repeatEntry = IntOf(data, "repeatEntry");
    setups.openGoodsBlacklist = IntOf(data, "openGoodsBlacklist");
    setups.openOrgBlacklist = IntOf(data, "openOrgBlacklist");
    setups.setId = IntOf(data, "setId");
    setups.openCheckLaw = FlagOf(data, "openCheckLaw");
    // The text and its flag change together, and only when the answer has the member; otherwise
    // both keep what an earlier load left in them.
    if (HasMember(data, "checkCrossYear")) {
        setups.checkCrossYearText = ToUrlSafeText(TextOf(data, "checkCrossYear"));
        // The flag says only whether there is text: "3" gives 1 and an empty text gives 0. The
        // content itself stays in checkCrossYearText.
        setups.checkCrossYear = setups.checkCrossYearText.isEmpty() ? 0 : 1;
    }
    setups.falsePrint = FlagOf(data, "falsePrint");

    // The fee types arrive as JSON text inside a member of the answer, so they need a second
    // parse. The assignment replaces the whole list.
    theConfig.m_vecFeeType = ParseFeeTypeList(TextOf(data, "feeTypelist"));
    return answer.result();
}

// Every value of this group goes out on each call, so a caller that changes one switch must pass
// the current values of the others. checkCrossYear is the text, matching checkCrossYearText, not
// the 0 or 1 flag.
int CWebServiceClient::UpdVerInvoiceSetups(int setId, int uid, int disHead, int openOrgBlacklist,
                                           int openGoodsBlacklist, int redChapterDetection, int repeatEntry,
                                           int openCheckLaw, const QString& checkCrossYear, int falsePrint, QString* msg)
{
    return ResultWithMessage(EndpointAnswer(PostForm("/setups/updVerInvoiceSetups",
                                                     FormBody({{"setId", CodedValue(setId)},
                                                               {"uid", CodedValue(uid)},
                                                               {"disHead", CodedValue(disHead)},
                                                               {"openOrgBlacklist", CodedValue(openOrgBlacklist)},
                                                               {"openGoodsBlacklist", CodedValue(openGoodsBlacklist)},
                                                               {"redChapterDetection", CodedValue(redChapterDetection)},
                                                               {"repeatEntry", CodedValue(repeatEntry)},
                                                               {"openCheckLaw", CodedValue(openCheckLaw)},
                                                               {"checkCrossYear", CodedValue(checkCrossYear)},
                                                               {"falsePrint", CodedValue(falsePrint)}}))),
                             msg);
}

// Saves the entry switches apart from the verification switches of UpdVerInvoiceSetups. Here too
// all five are sent together, so unchanged ones must be passed with their loaded values.
int CWebServiceClient::UpdInputInvoiceSetups(int setId, int uid, int openVersuccessClear, int openVererrorAgain,
                                             int payeeSwitch, int subsidyTicket, int returnVoucher, QString* msg)
{
    const EndpointAnswer answer(PostForm("/setups/updInputInvoiceSetups",
                                         FormBody({{"setId", CodedValue(setId)},
                                                   {"uid", CodedValue(uid)},
                                                   {"openVersuccessClear", CodedValue(openVersuccessClear)},
                                                   {"openVererrorAgain", CodedValue(openVererrorAgain)},
                                                   {"payeeSwitch", CodedValue(payeeSwitch)},
                                                   {"subsidyTicket", CodedValue(subsidyTicket)},
                                                   {"returnVoucher", CodedValue(returnVoucher)}})));
    answer.messageOnFailure(msg);
    return answer.result();
}

// Sends the full list given, not a difference. theConfig.orgBlacklist is not updated here;
// SelInvoiceSetups is what fills it.
int CWebServiceClient::UpdOrgBlacklist(int setId, int uid, std::vector<QString> list)
{
    return PostBlacklist(*this, "/setups/updorgBlacklist", "orgBlacklist", setId, uid, list);
}

// The same path as UpdOrgBlacklist, so an entry with a comma gives kRefusedEntry here as well.
int CWebServiceClient::UpdGoodsBlacklist(int setId, int uid, std::vector<QString> list)
{
    return PostBlacklist(*this, "/setups/updgoodsBlacklist", "goodsBlacklist", setId, uid, list);
}

// Expects finished JSON text, such as FeeTypeListText produces, and does not check it; a caller
// should send the text only when that method returned true.
int CWebServiceClient::UpdFeeTypeList(int setId, int uid, const QString& feeTypelist)
{
    return EndpointAnswer(PostForm("/setups/updfeeTypelist", FormBody({{"setId", CodedValue(setId)},
                                                                       {"uid", CodedValue(uid)},
                                                                       {"feeTypelist", CodedValue(feeTypelist)}})))
        .result();
}

// The fee type is identified by its old name together with uid; no setId is sent.
int CWebServiceClient::UpdateFeeType(int uid, const QString& oldName, const QString& newName)
{
    return EndpointAnswer(PostForm("/setups/updateFeeType", FormBody({{"uid", CodedValue(uid)},
                                                                      {"oldName", CodedValue(oldName)},
                                                                      {"newName", CodedValue(newName)}})))
        .result();
}

// Names are appended, so a caller that reuses its vector must clear it first. On a failed answer
// the vector is left as it was and only the result tells.
int CWebServiceClient::GetFeeType(int setId, std::vector<QString>& names)
{
    const EndpointAnswer answer(PostForm("/invoicereim/getFeeType", FormBody({{"setId", CodedValue(setId)}})));
    const Json::Value& data = answer.data();
    // All three conditions are needed before the loop: a readable answer, code 0 and an array to
    // index.
    if (answer.parsed() && answer.code() == 0 && data.isArray()) {
        for (Json::ArrayIndex i = 0; i < data.size(); ++i) names.push_back(ToPlainText(CJsonParsing::ToString(data[i])));
    }
    return answer.result();
}

// Appends the templates it keeps to the caller's vector without clearing it. A successful answer
// whose data is not an array adds nothing, yet still returns the success result.
int CWebServiceClient::GetTemplate(const QString& orgId, const QString& isWhat, std::vector<ExportModInfo>& templates,
                                   QString* msg)
{
    const EndpointAnswer answer(
        PostForm("/setups/getTemplate", FormBody({{"orgId", CodedValue(orgId)}, {"isWhat", CodedValue(isWhat)}})));
    answer.messageOnFailure(msg);
    const Json::Value& data = answer.data();
    if (!answer.succeeded() || !data.isArray()) return answer.result();
    for (Json::ArrayIndex i = 0; i < data.size(); ++i) {
        const Json::Value& item = data[i];
        ExportModInfo exportTemplate;
        exportTemplate.isByGoodsExport = FlagOf(item, "isByGoodsExport") != 0;
        exportTemplate.exportRules = PlainTextOf(item, "exportRules");
        exportTemplate.id = IntOf(item, "id");
        exportTemplate.orgId = IntOf(item, "orgId");
        exportTemplate.isWhat = IntOf(item, "isWhat");
        exportTemplate.name = PlainTextOf(item, "name");
        exportTemplate.invTypeList = PlainTextOf(item, "invTypeList");
        // The stored column text is unpacked here, so callers get ready columns and need not know
        // the separators.
        exportTemplate.templateColumns = ParseTemplateColumns(PlainTextOf(item, "template"));
        // The filter looks at the value in the answer, not at the isWhat argument: only templates
        // marked 1 are kept. The move comes last, as exportTemplate must not be read after it.
        if (exportTemplate.isWhat == 1) templates.push_back(std::move(exportTemplate));
    }
    return answer.result();
}

// templateText must already be in the form TemplateText builds, because GetTemplate later reads it
// with ParseTemplateColumns. It is posted without a check.
int CWebServiceClient::UpdateExpTemplate(const QString& uid, const QString& orgId, const QString& id,
                                         const QString& isWhat, const QString& name, const QString& invTypeList,
                                         const QString& templateText, int isByGoodsExport, const QString& exportRules,
                                         QString* msg)
{
    const EndpointAnswer answer(PostForm("/setups/updateExpTemplate",
                                         FormBody({{"uid", CodedValue(uid)},
                                                   {"orgId", CodedValue(orgId)},
                                                   {"id", CodedValue(id)},
                                                   {"isWhat", CodedValue(isWhat)},
                                                   {"name", CodedValue(name)},
                                                   {"invTypeList", CodedValue(invTypeList)},
                                                   {"template", CodedValue(templateText)},
                                                   {"isByGoodsExport", CodedValue(isByGoodsExport)},
                                                   {"exportRules", CodedValue(exportRules)}})));
    answer.messageOnFailure(msg);
    return answer.result();
}

// The three ids are strings, while GetTemplate delivers id and orgId as numbers, so a caller
// converts them before deleting a loaded template.
int CWebServiceClient::DelTemplate(const QString& uid, const QString& orgId, const QString& id, QString* msg)
{
    const EndpointAnswer answer(PostForm(
        "/setups/delTemplate",
        FormBody({{"uid", CodedValue(uid)}, {"orgId", CodedValue(orgId)}, {"id", CodedValue(id)}})));
    answer.messageOnFailure(msg);
    return answer.result();
}
