// Reference data of the service: field dictionaries, the column list, tax rates; the scanner report.
#include "webservice/CWebServiceClient.h"

#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "webservice/AnswerMembers.h"
#include "webservice/EndpointAnswer.h"

#include <locale>
#include <sstream>

using webservice::EndpointAnswer;
using webservice::HasMember;
using webservice::IntOf;
using webservice::MemberOf;
using webservice::PlainTextOf;
using webservice::TextOf;

namespace {

// An array member, or a missing one read as an empty array; anything else is no list at all.
const Json::Value* ListOrMissing(const Json::Value& data, const char* key)
{
    // The empty array is static because its address is returned and must outlive the call. Callers
    // clear their old records only for a non-null pointer: a missing or null member therefore
    // empties their list, while a string or an object under the key leaves it as it was.
    static const Json::Value empty(Json::arrayValue);
    const Json::Value& value = MemberOf(data, key);
    if (value.isNull()) return &empty;
    return value.isArray() ? &value : nullptr;
}

// Reads the number at the start of the text and ignores what follows, so "0.06" gives 0.06 and
// "6%" gives 6, not 0.06. Empty text, or text that starts with no number, gives 0.
double DecimalNumber(const std::string& text)
{
    // Rates are written with a decimal point whatever the user's locale says.
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    double value = 0;
    stream >> value;
    // A number too large for a double is stored as the largest double with the fail flag set;
    // testing the flag turns that into 0 as well.
    return stream.fail() ? 0 : value;
}

// Sub-fields name their parent field; they join every field of the type with that key.
InvTypeInfo ReadType(const Json::Value& item, const char* fieldsKey)
{
    InvTypeInfo type;
    type.InvoiceTypeIndex = IntOf(item, "invoiceType");
    type.InvoiceTypeName = PlainTextOf(item, "invoiceTypeCn");
    const Json::Value& fields = MemberOf(item, fieldsKey);
    // A type without a field list is still returned, with its index and name and no fields.
    if (!fields.isArray()) return type;
    // Sub-fields are held back until the whole list is read, because an entry may come before the
    // parent it names.
    std::vector<InvFieldDetail> subFields;
    for (Json::ArrayIndex i = 0; i < fields.size(); ++i) {
        const Json::Value& entry = fields[i];
        const int shown = CJsonParsing::ToBool(MemberOf(entry, "isShow")) ? 1 : 0;
        // A non-empty "parentField" alone makes an entry a sub-field. Its sort number is not read,
        // and it never enters vecField itself.
        if (!TextOf(entry, "parentField").empty()) {
            InvFieldDetail detail;
            detail.CloudName = PlainTextOf(entry, "field");
            detail.FieldName = PlainTextOf(entry, "fieldCn");
            detail.bEditShow = shown;
            detail.parentField = PlainTextOf(entry, "parentField");
            subFields.push_back(std::move(detail));
        } else {
            InvFieldInfo field;
            field.CloudName = PlainTextOf(entry, "field");
            field.FieldName = PlainTextOf(entry, "fieldCn");
            field.bEditShow = shown;
            field.nImperSort = IntOf(entry, "imperSort");
            type.vecField.push_back(std::move(field));
        }
    }
    // With the key "items" on two fields, a sub-field whose parent is "items" is copied into both,
    // which is why it is not moved. Just the top-level fields are searched: a sub-field naming
    // another sub-field, or a key that no field has, is dropped.
    for (const InvFieldDetail& detail : subFields)
        for (InvFieldInfo& field : type.vecField)
            if (field.CloudName == detail.parentField) field.vecDetail.push_back(detail);
    return type;
}

// Shared by the invoice and annex dictionaries, which differ in path and in the two list keys. A
// failed answer returns before types or newVersion is touched, so the caller keeps the dictionary
// it had.
int GetFieldDictionary(CWebServiceClient& client, const char* path, const char* listKey, const char* fieldsKey,
                       const QString& version, std::vector<InvTypeInfo>& types, QString& newVersion)
{
    const EndpointAnswer answer(
        client.PostForm(path, CWebServiceClient::FormBody({{"version", CWebServiceClient::CodedValue(version)}})));
    if (!answer.succeeded()) return answer.result();
    const Json::Value& data = answer.data();
    if (HasMember(data, "version")) newVersion = PlainTextOf(data, "version");
    const Json::Value& list = MemberOf(data, listKey);
    // The version and the list are taken independently. An answer without the list may still set
    // newVersion while the old types stay; an empty array, in contrast, clears them.
    if (list.isArray()) {
        types.clear();
        for (Json::ArrayIndex i = 0; i < list.size(); ++i) types.push_back(ReadType(list[i], fieldsKey));
    }
    return answer.result();
}

}  // namespace

int CWebServiceClient::GetInvoiceField(const QString& version, std::vector<InvTypeInfo>& types, QString& newVersion)
{
    return GetFieldDictionary(*this, "/common/getInvoiceField", "invoices", "invoiceFields", version, types, newVersion);
}

int CWebServiceClient::GetAnnexField(const QString& version, std::vector<InvTypeInfo>& types, QString& newVersion)
{
    return GetFieldDictionary(*this, "/common/getAnnexField", "annex", "annexeFields", version, types, newVersion);
}

int CWebServiceClient::GetTitle(const QString& version, std::vector<TitleFieldInfo>& fields, QString& newVersion)
{
    // The raw answer text is kept here, unlike in the other calls of this group, because it is
    // both logged and parsed.
    const std::string json = HttpPostWithLog(ServiceUrl("/common/gettitle"), FormBody({{"version", CodedValue(version)}}));
    // Logging comes before parsing, so an answer that cannot be read is in the log too.
    if (theConfig.m_nIsWriteLog != 0)
        theCommonTool.WriteLog(theCommonTool.GetLogFilePath(), QStringLiteral("解码后数据：%1").arg(ToUrlSafeText(json)));
    const EndpointAnswer answer(json);
    if (!answer.succeeded()) return answer.result();
    const Json::Value& data = answer.data();
    if (HasMember(data, "version")) newVersion = PlainTextOf(data, "version");
    const Json::Value& list = MemberOf(data, "fieldInfos");
    // As with the dictionaries, the caller's columns are replaced only when the answer holds a
    // real array.
    if (list.isArray()) {
        fields.clear();
        for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
            const Json::Value& item = list[i];
            TitleFieldInfo field;
            field.id = IntOf(item, "id");
            field.FieldNameEN = PlainTextOf(item, "field");
            field.FieldNameCN = PlainTextOf(item, "fieldCn");
            field.CategoryID = IntOf(item, "category");
            field.CategoryCN = PlainTextOf(item, "categoryCn");
            // Without the key, strVisible keeps the default of TitleFieldInfo instead of becoming
            // an empty text.
            if (HasMember(item, "templateIsShow")) field.strVisible = PlainTextOf(item, "templateIsShow");
            fields.push_back(std::move(field));
        }
    }
    return answer.result();
}

// One answer feeds two places: the rates go to the caller, and the tax fields go to the shared
// theConfig, so a call changes program-wide state as well as its arguments.
int CWebServiceClient::GetTaxRate(std::vector<TaxRateItem>& rates, QString& msg)
{
    const EndpointAnswer answer(PostForm("/common/getTaxRate", FormBody({})));
    answer.messageAlways(&msg);
    // The message has already been handed over at this point. A refused or unreadable answer
    // leaves both the rates and the configured tax fields as they were.
    if (!answer.parsed() || answer.code() != 0) return answer.result();
    const Json::Value& data = answer.data();
    if (const Json::Value* list = ListOrMissing(data, "taxRate")) {
        rates.clear();
        for (Json::ArrayIndex i = 0; i < list->size(); ++i) {
            const Json::Value& item = (*list)[i];
            TaxRateItem rate;
            rate.invoiceType = IntOf(MemberOf(item, "invoiceType"), "value");
            rate.proportion = PlainTextOf(item, "proportion");
            // The rate arrives as text. One that cannot be read as a number is stored as 0, and
            // its item stays in the list.
            rate.formulaResults = DecimalNumber(TextOf(item, "formulaResults"));
            rates.push_back(std::move(rate));
        }
    }
    // Handled apart from "taxRate": a member of the wrong kind there does not keep the tax fields
    // from being replaced.
    if (const Json::Value* list = ListOrMissing(data, "fieldInfo")) {
        theConfig.m_vecTaxField.clear();
        for (Json::ArrayIndex i = 0; i < list->size(); ++i) {
            InvFieldInfo field;
            // The key is all lower case in this list, unlike "fieldCn" in the dictionaries and the
            // column list.
            field.FieldName = PlainTextOf((*list)[i], "fieldcn");
            field.CloudName = PlainTextOf((*list)[i], "field");
            theConfig.m_vecTaxField.push_back(std::move(field));
        }
    }
    return answer.result();
}

// Reports the scanner and hands back just the result code; the text of the service's message is
// not passed on.
int CWebServiceClient::SaveScanInfo(const QString& orgId, const QString& scanModel, const QString& scanSerial)
{
    return EndpointAnswer(PostForm("/common/saveScanInfo", FormBody({{"orgId", CodedValue(orgId)},
                                                                      {"scanModel", CodedValue(scanModel)},
                                                                      {"scanSerial", CodedValue(scanSerial)}})))
        .result();
}
