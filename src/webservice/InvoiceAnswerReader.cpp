#include "webservice/InvoiceAnswerReader.h"

#include "foundation/CGlobalConfig.h"
#include "foundation/CJsonParsing.h"
#include "webservice/AnswerMembers.h"

#include <json/reader.h>

#include <cstring>
#include <exception>

namespace {

struct CheckName {
    const char* key;
    const char* name;
    bool onlyWhenPresent;
};

constexpr CheckName kChecks[] = {
    {"ocrRecog", "OCR识别", false},
    {"redChapter", "红章检测", false},
    {"breakLaw", "税收违法失信企业", true},
    {"autoVer", "自动查验", false},
    {"disHead", "购方名称检测", false},
    {"orgBlacklist", "企业黑名单检测", false},
    {"goodsBlacklist", "货物黑名单检测", false},
    {"repeatEntry", "重复录入检测", false},
    {"checkCrossYear", "跨年发票检测", true},
    {"falsePrint", "套打发票检测", true},
};

constexpr int kIgnoredCheckCode = 5;

bool IsEmptyValue(const Json::Value& value)
{
    return value.isNull() || ((value.isObject() || value.isArray()) && value.empty());
}

std::string NarrowKey(const QString& key)
{
    return key.toStdString();
}

int IntOf(const Json::Value& value)
{
    return CJsonParsing::ToInt(value);
}

// A nested code such as "invoiceType"."value".
int NestedInt(const Json::Value& invoice, const char* key, const char* inner)
{
    return IntOf(InvoiceAnswerReader::Member(InvoiceAnswerReader::Member(invoice, key), inner));
}

QString NestedText(const Json::Value& invoice, const char* key, const char* inner)
{
    return InvoiceAnswerReader::Text(InvoiceAnswerReader::Member(InvoiceAnswerReader::Member(invoice, key), inner));
}

// Parses a JSON text held in a string member; false when it is no JSON.
bool ParseEmbedded(const Json::Value& member, Json::Value& root)
{
    if (!member.isString())
        return false;
    const char* begin = nullptr;
    const char* end = nullptr;
    member.getString(&begin, &end);
    if (!begin || begin == end)
        return false;
    Json::Reader reader;
    try {
        return reader.parse(begin, end, root, false);
    } catch (const std::exception&) {
        root = Json::Value();
        return false;
    }
}

}  // namespace

const Json::Value& InvoiceAnswerReader::Member(const Json::Value& object, const char* key)
{
    return webservice::MemberOf(object, key);
}

QString InvoiceAnswerReader::Text(const Json::Value& value)
{
    if (value.isString()) {
        const char* begin = nullptr;
        const char* end = nullptr;
        value.getString(&begin, &end);
        return QString::fromUtf8(begin, end - begin);
    }
    return QString::fromStdString(CJsonParsing::ToString(value));
}

bool InvoiceAnswerReader::HasFaceFields(const Json::Value& invoice)
{
    return !IsEmptyValue(Member(invoice, "val"));
}

QString InvoiceAnswerReader::GoodsLineText(const Json::Value& rows, const std::vector<InvFieldDetail>& details)
{
    QString text;
    if (!rows.isArray())
        return text;
    std::vector<std::string> keys;
    keys.reserve(details.size());
    for (const InvFieldDetail& detail : details)
        keys.push_back(NarrowKey(detail.CloudName));

    const Json::ArrayIndex count = rows.size();
    for (Json::ArrayIndex k = 0; k < count; ++k) {
        const Json::Value& row = rows[k];
        for (std::size_t l = 0; l < details.size(); ++l) {
            const Json::Value* cell = row.isObject() ? row.find(keys[l].data(), keys[l].data() + keys[l].size()) : nullptr;
            text += details[l].CloudName;
            text += QLatin1Char(':');
            text += cell ? Text(*cell) : QStringLiteral(" ");
            if (l + 1 < details.size())
                text += QLatin1String("&0_0&");
        }
        if (k + 1 < count)
            text += QLatin1String("&&");
    }
    return text;
}

std::vector<InvFieldInfo> InvoiceAnswerReader::ParseInvoiceVal(const Json::Value& invoice, const std::vector<InvTypeInfo>& invoiceTypes,
                                                               const std::vector<InvTypeInfo>& annexTypes)
{
    std::vector<InvFieldInfo> fields;
    const int typeCode = NestedInt(invoice, "invoiceType", "value");
    const bool hasAnnexType = webservice::HasMember(invoice, "annexType");
    const int annexKind = hasAnnexType ? NestedInt(invoice, "annexType", "value") : -1;
    const Json::Value& values = Member(invoice, "val");

    static const std::vector<InvFieldInfo> kNoFields;
    for (const InvTypeInfo& type : invoiceTypes) {
        if (type.InvoiceTypeIndex != typeCode)
            continue;
        const std::vector<InvFieldInfo>* dictionary = &type.vecField;
        if (typeCode == kAttachmentInvoiceTypeCode) {
            dictionary = &kNoFields;
            for (const InvTypeInfo& annex : annexTypes) {
                if (annex.InvoiceTypeIndex == annexKind) {
                    dictionary = &annex.vecField;
                    break;
                }
            }
        }
        fields.reserve(fields.size() + dictionary->size());
        for (const InvFieldInfo& entry : *dictionary) {
            const std::string key = NarrowKey(entry.CloudName);
            const Json::Value* value = values.isObject() ? values.find(key.data(), key.data() + key.size()) : nullptr;
            InvFieldInfo field;
            field.FieldName = entry.FieldName;
            field.CloudName = entry.CloudName;
            field.bEditShow = entry.bEditShow;
            if (entry.vecDetail.empty()) {
                if (value)
                    field.strValue = value->isInt() ? QString::number(value->asInt()) : Text(*value);
                if (entry.CloudName == QLatin1String("state")) {
                    if (field.strValue == QLatin1String("1"))
                        field.strValue = QStringLiteral("正常");
                    else if (field.strValue == QLatin1String("2"))
                        field.strValue = QStringLiteral("疑票");
                }
            } else {
                if (!value || !(value->isArray() || value->isNull()))
                    continue;  // a list the answer lacks leaves no entry
                field.strValue = GoodsLineText(*value, entry.vecDetail);
            }
            fields.push_back(std::move(field));
        }
    }
    return fields;
}

std::vector<InvFieldInfo> InvoiceAnswerReader::ParseInvoiceVal(const Json::Value& invoice)
{
    return ParseInvoiceVal(invoice, theConfig.m_vecInvType, theConfig.m_vecAnnexType);
}

void InvoiceAnswerReader::ReadLinkInfo(const Json::Value& invoice, CheckSet checks, std::vector<CheckInfo>& results)
{
    Json::Value root;
    if (!ParseEmbedded(Member(invoice, "linkInfo"), root))
        return;
    for (const CheckName& check : kChecks) {
        const bool crossYear = std::strcmp(check.key, "checkCrossYear") == 0;
        const bool falsePrint = std::strcmp(check.key, "falsePrint") == 0;
        if (crossYear && checks != CheckSet::All)
            continue;
        if (falsePrint && checks == CheckSet::WithoutCrossYearOrFalsePrint)
            continue;
        const Json::Value& item = Member(root, check.key);
        if (check.onlyWhenPresent && !webservice::HasMember(root, check.key))
            continue;
        CheckInfo result;
        result.key = QString::fromLatin1(check.key);
        result.code = IntOf(Member(item, "code"));
        result.msg = Text(Member(item, "msg"));
        result.name = QString::fromUtf8(check.name);
        // Only the falsePrint check shows that a user chose to ignore it.
        if (falsePrint && result.code == kIgnoredCheckCode)
            result.name += QStringLiteral("[已忽略]");
        results.push_back(std::move(result));
    }
}

void InvoiceAnswerReader::ReadAllopatry(const Json::Value& invoice, std::vector<TravelAllopatry>& legs)
{
    if (!invoice.isObject() || !invoice.isMember("allopatry"))
        return;
    Json::Value root;
    ParseEmbedded(Member(invoice, "allopatry"), root);
    if (!root.isArray())
        return;
    for (const Json::Value& item : root) {
        TravelAllopatry leg;
        if (item.isObject()) {
            if (item.isMember("invId"))
                leg.invId = IntOf(item["invId"]);
            if (item.isMember("leaveDate"))
                leg.leaveDate = Text(item["leaveDate"]);
            if (item.isMember("from"))
                leg.from = Text(item["from"]);
            if (item.isMember("arriveDate"))
                leg.arriveDate = Text(item["arriveDate"]);
            if (item.isMember("to"))
                leg.to = Text(item["to"]);
            if (item.isMember("vehicle"))
                leg.vehicle = Text(item["vehicle"]);
            if (item.isMember("invCount"))
                leg.invCount = IntOf(item["invCount"]);
            if (item.isMember("amount")) {
                const Json::Value& amount = item["amount"];
                const double value = amount.isNumeric() || amount.isBool() ? amount.asDouble() : 0.0;
                leg.amount = QString::asprintf("%f", value);
            }
        }
        legs.push_back(std::move(leg));
    }
}

QString InvoiceAnswerReader::RailwayBillingDate(QString text)
{
    text.replace(QStringLiteral("年"), QStringLiteral("-"));
    text.replace(QStringLiteral("月"), QStringLiteral("-"));
    text.remove(QStringLiteral("日"));
    return text;
}

QString InvoiceAnswerReader::RailwayTotalAmount(QString text)
{
    text.remove(QStringLiteral("元"));
    return text;
}

QString InvoiceAnswerReader::TrimCreateTime(const QString& text)
{
    return text.size() < 2 ? QString() : text.left(text.size() - 2);
}

namespace {

using TextMember = QString InvoiceInfo::*;
using IntMember = int InvoiceInfo::*;

struct IntKey {
    const char* key;
    IntMember member;
};
struct TextKey {
    const char* key;
    TextMember member;
};
struct SlotKey {
    const char* key;
    int slot;
    bool annex;
};
struct CodeKey {
    const char* key;
    const char* codeName;
    IntMember code;
    const char* textName;  // null: the object has no text
    TextMember text;
};

constexpr IntKey kIntKeys[] = {
    {"invId", &InvoiceInfo::invId}, {"purId", &InvoiceInfo::invId}, {"reimbId", &InvoiceInfo::invId},
    {"bid", &InvoiceInfo::bid},     {"vid", &InvoiceInfo::vid},     {"depId", &InvoiceInfo::depId},
    {"angle", &InvoiceInfo::angle},
};
constexpr TextKey kTextKeys[] = {
    {"imgPath", &InvoiceInfo::imgPath},     {"voucherPath", &InvoiceInfo::voucherPath},
    {"costType", &InvoiceInfo::costType},   {"trueAmount", &InvoiceInfo::trueAmount},
    {"cause", &InvoiceInfo::cause},         {"rejectInfo", &InvoiceInfo::rejectInfo},
    {"rejectInfoOld", &InvoiceInfo::rejectInfoOld}, {"operator", &InvoiceInfo::operatorName},
    {"userName", &InvoiceInfo::userName},   {"annexid", &InvoiceInfo::annexid},
};
constexpr SlotKey kSlotKeys[] = {
    {"invoiceNumber", InvoiceText::invoiceNumber, false}, {"invoiceCode", InvoiceText::invoiceCode, false},
    {"checkCode", InvoiceText::checkCode, false},         {"totalAmount", InvoiceText::totalAmount, false},
    {"amountTax", InvoiceText::amountTax, false},         {"billingDate", InvoiceText::billingDate, false},
    {"createTime", InvoiceText::createTime, false},       {"inputer", InvoiceText::inputer, false},
    {"origFileName", AnnexText::origFileName, true},      {"inputTime", AnnexText::inputTime, true},
    {"orgName", AnnexText::orgName, true},                {"department", AnnexText::department, true},
    {"billName", AnnexText::billName, true},              {"billTime", AnnexText::billTime, true},
};
const CodeKey kCodeKeys[] = {
    {"invoiceType", "value", &InvoiceInfo::invoiceTypeCode, "description", &InvoiceInfo::invoiceTypeText},
    {"collectionType", "value", &InvoiceInfo::collectionTypeCode, "description", &InvoiceInfo::collectionTypeText},
    {"examineState", "val", &InvoiceInfo::examineStateCode, "description", &InvoiceInfo::examineStateText},
    {"veragainState", "value", &InvoiceInfo::veragainStateCode, "desc", &InvoiceInfo::veragainStateText},
    {"inputType", "value", &InvoiceInfo::inputType, nullptr, nullptr},
    {"reimbursementState", "val", &InvoiceInfo::reimbursementStateCode, "description", &InvoiceInfo::reimbursementStateText},
    {"annexType", "value", &InvoiceInfo::annexTypeCode, nullptr, nullptr},
};

}  // namespace

bool InvoiceAnswerReader::ReadKey(const Json::Value& invoice, const char* key, InvoiceInfo& record)
{
    if (!invoice.isObject() || !invoice.isMember(key))
        return false;
    const Json::Value& value = Member(invoice, key);
    for (const IntKey& entry : kIntKeys) {
        if (std::strcmp(entry.key, key) == 0) {
            record.*entry.member = IntOf(value);
            return true;
        }
    }
    for (const TextKey& entry : kTextKeys) {
        if (std::strcmp(entry.key, key) == 0) {
            record.*entry.member = Text(value);
            return true;
        }
    }
    for (const SlotKey& entry : kSlotKeys) {
        if (std::strcmp(entry.key, key) == 0) {
            if (entry.annex)
                record.annexTexts[static_cast<std::size_t>(entry.slot)] = Text(value);
            else
                record.invoiceTexts[static_cast<std::size_t>(entry.slot)] = Text(value);
            return true;
        }
    }
    for (const CodeKey& entry : kCodeKeys) {
        if (std::strcmp(entry.key, key) == 0) {
            record.*entry.code = NestedInt(invoice, key, entry.codeName);
            if (entry.textName)
                record.*entry.text = NestedText(invoice, key, entry.textName);
            // The attachment kind's name has a slot of its own.
            if (std::strcmp(key, "annexType") == 0)
                record.annexTexts[AnnexText::annexTypeText] = NestedText(invoice, key, "description");
            return true;
        }
    }
    return false;
}
