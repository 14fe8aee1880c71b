/*
 * Reads one invoice object of the service piece by piece, with each entry point working on its own
 * part of the object. Single keys go through four lookup tables that map a key to a field of the
 * record. Face fields follow the order of a configured dictionary, and list-valued ones are
 * flattened into one goods-line text. Check results and travel legs are JSON texts inside string
 * members, so they are parsed a second time before being appended to the caller's list. Lookups
 * test the kind of a value first, because jsoncpp throws when a value of the wrong kind is asked
 * for a member or a number.
 */
#include "webservice/InvoiceAnswerReader.h"

#include "foundation/CGlobalConfig.h"
#include "foundation/CJsonParsing.h"
#include "webservice/AnswerMembers.h"
#include "webservice/CheckResultsScan.h"

#include <json/reader.h>

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

namespace {

// One row of the check table: the key in "linkInfo", the name shown for it, and whether a check
// missing from the text is left out.
struct CheckName {
    const char* key;
    const char* name;
    // When false, a check the text lacks still gives a result, with code 0 and an empty message.
    bool onlyWhenPresent;
};

// The order of the rows is the order in which ReadLinkInfo appends the results.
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

// Compared with the code of the falsePrint check only; in other checks a 5 is an ordinary code.
constexpr int kIgnoredCheckCode = 5;

bool IsEmptyValue(const Json::Value& value)
{
    // Only null, {} and [] count as empty; a number, a bool or a string does not, not even 0 or
    // "".
    return value.isNull() || ((value.isObject() || value.isArray()) && value.empty());
}

// A dictionary key as the UTF-8 bytes the answer's members are named by. The service's keys are
// short ASCII names, written straight into the inline buffer; any other key takes Qt's encoder.
class Utf8Key {
public:
    explicit Utf8Key(const QString& key)
    {
        const qsizetype length = key.size();
        // Up to 32 UTF-16 units fit, and an ASCII unit takes one byte. The first unit from 0x80 up
        // ends the loop early, so i stays below length, m_inlineSize stays -1 and the whole key
        // goes through toUtf8 instead.
        if (length <= qsizetype(sizeof m_inline)) {
            const QChar* units = key.constData();
            qsizetype i = 0;
            for (; i < length && units[i].unicode() < 0x80; ++i)
                m_inline[i] = char(units[i].unicode());
            if (i == length) {
                m_inlineSize = length;
                return;
            }
        }
        m_encoded = key.toUtf8();
    }

    // Whether the key is plain ASCII, so its bytes give back the same text.
    bool ascii() const { return m_inlineSize >= 0; }
    // The view points into this object, or into its byte array, so it must not outlive the key. It
    // is made anew on each call rather than stored, which keeps copied and moved keys valid.
    std::string_view bytes() const
    {
        return ascii() ? std::string_view(m_inline, std::size_t(m_inlineSize))
                       : std::string_view(m_encoded.constData(), std::size_t(m_encoded.size()));
    }
    // The member of an object so named; null when the value is no object or lacks it.
    const Json::Value* in(const Json::Value& object) const
    {
        const std::string_view key = bytes();
        // The kind is tested first because find throws on a value that is neither an object nor
        // null.
        return object.isObject() ? object.find(key.data(), key.data() + key.size()) : nullptr;
    }

private:
    char m_inline[32];
    qsizetype m_inlineSize = -1;  // -1: the key is in m_encoded
    QByteArray m_encoded;
};

int IntOf(const Json::Value& value)
{
    return CJsonParsing::ToInt(value);
}

// A nested code such as "invoiceType"."value".
int NestedInt(const Json::Value& invoice, const char* key, const char* inner)
{
    // The outer lookup gives a null value when the key is missing, and the inner lookup accepts
    // that, so no test is needed between the two.
    return IntOf(InvoiceAnswerReader::Member(InvoiceAnswerReader::Member(invoice, key), inner));
}

// Parses a JSON text held in a string member; false when it is no JSON.
bool ParseEmbedded(const Json::Value& member, Json::Value& root)
{
    if (!member.isString())
        return false;
    const char* begin = nullptr;
    const char* end = nullptr;
    // Gives pointers into the member's own text, so nothing is copied before parsing; member must
    // stay alive and unchanged meanwhile.
    member.getString(&begin, &end);
    if (!begin || begin == end)
        return false;
    Json::Reader reader;
    // jsoncpp reports most bad text by returning false but throws on some, such as nesting beyond
    // its depth limit. The catch keeps that from reaching the endpoints, and the reset drops
    // whatever had been built so far.
    try {
        return reader.parse(begin, end, root, false);
    } catch (const std::exception&) {
        root = Json::Value();
        return false;
    }
}

// The goods-line text of GoodsLineText as UTF-8 bytes: a string cell as it stands, another kind
// as its JSON text, a missing cell as one blank.
std::string GoodsLineBytes(const Json::Value& rows, const std::vector<Utf8Key>& keys)
{
    // For the keys "name" and "num", the rows {"name":"Pen","num":"2"} and {"name":"Ink"} give
    // "name:Pen&0_0&num:2&&name:Ink&0_0&num: ", with a blank at the end for the missing cell.
    std::string bytes;
    const Json::ArrayIndex count = rows.size();
    std::size_t keyBytes = 0;
    for (const Utf8Key& key : keys)
        keyBytes += key.bytes().size();
    // Room for the keys, the separators and a short cell each.
    bytes.reserve(count * (keyBytes + keys.size() * 24));
    for (Json::ArrayIndex k = 0; k < count; ++k) {
        const Json::Value& row = rows[k];
        for (std::size_t l = 0; l < keys.size(); ++l) {
            bytes += keys[l].bytes();
            bytes += ':';
            const Json::Value* cell = keys[l].in(row);
            const char* begin = nullptr;
            const char* end = nullptr;
            // Three kinds of cell add text. A string cell whose bytes getString cannot give adds
            // nothing, which is why the last branch asks for the kind again instead of being a
            // plain else.
            if (!cell)
                bytes += ' ';
            else if (cell->isString() && cell->getString(&begin, &end))
                bytes.append(begin, end);
            else if (!cell->isString())
                bytes += CJsonParsing::ToString(*cell);
            if (l + 1 < keys.size())
                bytes += "&0_0&";
        }
        if (k + 1 < count)
            bytes += "&&";
    }
    return bytes;
}

}  // namespace

const Json::Value& InvoiceAnswerReader::Member(const Json::Value& object, const char* key)
{
    return webservice::MemberOf(object, key);
}

QString InvoiceAnswerReader::Text(const Json::Value& value)
{
    // The length is passed along, so a zero character inside the string does not cut it short.
    // When getString gives no bytes, both pointers are null and the text is empty.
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
    if (!rows.isArray())
        return QString();
    // The keys are encoded once per column here and not once per cell; both ways of building the
    // text below look cells up with them.
    std::vector<Utf8Key> keys;
    keys.reserve(details.size());
    for (const InvFieldDetail& detail : details)
        keys.emplace_back(detail.CloudName);
    // With ASCII keys the text is put together as UTF-8 and converted once. Every piece sits
    // between ASCII separators, so when the whole is well-formed each piece is, and the one
    // conversion gives what converting piece by piece gives; otherwise it is built piece by piece.
    // Broken bytes always convert to U+FFFD, so a text without one came from well-formed bytes
    // (one with it may still have, and the piece by piece build gives the same text then).
    if (std::all_of(keys.begin(), keys.end(), [](const Utf8Key& key) { return key.ascii(); })) {
        // The bytes are empty when there are no rows, which gives a null QString, the same as for
        // a value that is no array.
        const std::string bytes = GoodsLineBytes(rows, keys);
        if (bytes.empty())
            return QString();
        QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
        if (!text.contains(QChar::ReplacementCharacter))
            return text;
    }

    // The piece by piece way writes the key from CloudName itself and not from its UTF-8 bytes, so
    // a character that UTF-8 cannot carry, such as a lone surrogate, stays as it is. Separators
    // must match those of GoodsLineBytes exactly.
    QString text;
    const Json::ArrayIndex count = rows.size();
    for (Json::ArrayIndex k = 0; k < count; ++k) {
        const Json::Value& row = rows[k];
        for (std::size_t l = 0; l < details.size(); ++l) {
            const Json::Value* cell = keys[l].in(row);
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

// Walks the dictionary, not the answer: members of "val" that the dictionary does not name are
// passed over, and the order of the members has no effect.
std::vector<InvFieldInfo> InvoiceAnswerReader::ParseInvoiceVal(const Json::Value& invoice, const std::vector<InvTypeInfo>& invoiceTypes,
                                                               const std::vector<InvTypeInfo>& annexTypes)
{
    std::vector<InvFieldInfo> fields;
    const int typeCode = NestedInt(invoice, "invoiceType", "value");
    const bool hasAnnexType = webservice::HasMember(invoice, "annexType");
    // Without an "annexType" the kind is -1, while a present one that cannot be read gives 0.
    const int annexKind = hasAnnexType ? NestedInt(invoice, "annexType", "value") : -1;
    const Json::Value& values = Member(invoice, "val");

    // Static, so that the dictionary pointer may refer to it; an attachment whose kind has no
    // entry in annexTypes ends up with no fields.
    static const std::vector<InvFieldInfo> kNoFields;
    // The loop does not stop at the first match, so several entries with the same index each add
    // their fields. An attachment record also needs an entry for its type code in invoiceTypes,
    // since the annex dictionary is looked up only from inside the loop.
    for (const InvTypeInfo& type : invoiceTypes) {
        if (type.InvoiceTypeIndex != typeCode)
            continue;
        const std::vector<InvFieldInfo>* dictionary = &type.vecField;
        if (typeCode == invoicekind::kAttachment) {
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
            const Json::Value* value = Utf8Key(entry.CloudName).in(values);
            // Only the names and the edit flag are taken over from the dictionary entry; its
            // detail columns serve to build the text and are not copied into the result.
            InvFieldInfo field;
            field.FieldName = entry.FieldName;
            field.CloudName = entry.CloudName;
            field.bEditShow = entry.bEditShow;
            if (entry.vecDetail.empty()) {
                // A plain field missing from "val" still gives an entry, so the dictionary's field
                // stays in the result without a value from the answer.
                if (value)
                    field.strValue = value->isInt() ? QString::number(value->asInt()) : Text(*value);
                // Compared after the conversion to text, so the number 1 and the string "1" both
                // read as 正常. Codes other than 1 and 2 stay as they came.
                if (entry.CloudName == QLatin1String("state")) {
                    if (field.strValue == QLatin1String("1"))
                        field.strValue = QStringLiteral("正常");
                    else if (field.strValue == QLatin1String("2"))
                        field.strValue = QStringLiteral("疑票");
                }
            } else {
                // Three cases: a missing list or one of another kind is skipped, null gives an
                // entry with an empty text, and an array gives the joined rows.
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

// Tries the quick scan first and the full parser second, then walks kChecks and asks one lookup
// function for each check, so the rules on what to append exist once for both ways.
void InvoiceAnswerReader::ReadLinkInfo(const Json::Value& invoice, CheckSet checks, std::vector<CheckInfo>& results)
{
    const Json::Value& member = Member(invoice, "linkInfo");
    if (!member.isString())
        return;
    const char* begin = nullptr;
    const char* end = nullptr;
    member.getString(&begin, &end);
    if (!begin || begin == end)
        return;
    // The service's plain texts are read in place; any other text is parsed by jsoncpp.
    std::vector<webservice::ScannedCheck> scanned;
    scanned.reserve(std::size(kChecks));
    Json::Value root;
    const bool quick = webservice::ScanCheckResults(std::string_view(begin, std::size_t(end - begin)), scanned);
    // The parser runs only when the scan declines the text. After that the scanned entries are not
    // looked at again, so what a scan that gave up left in them does not matter.
    if (!quick && !ParseEmbedded(member, root))
        return;
    // The code and message of one check; found tells whether the text has the check at all.
    auto lookUp = [&](const char* key, bool& found, int& code, QString& message) {
        // Both branches must agree on a missing check: code 0 and the text of a null value.
        // Otherwise the same answer would read differently depending on which way its text was
        // read.
        if (quick) {
            const auto check = std::find_if(scanned.begin(), scanned.end(),
                                            [key](const webservice::ScannedCheck& entry) { return entry.name == key; });
            found = check != scanned.end();
            code = found ? check->code : 0;
            message = found && check->hasMessage ? QString::fromUtf8(check->message.data(), qsizetype(check->message.size()))
                                                 : Text(Json::Value::nullSingleton());
            return;
        }
        // The root may be any JSON value, an array for example; then no check is found, but those
        // not marked onlyWhenPresent are still appended.
        const Json::Value* item = root.isObject() ? root.find(key, key + std::strlen(key)) : nullptr;
        found = item != nullptr;
        const Json::Value& object = item ? *item : Member(root, key);
        code = IntOf(Member(object, "code"));
        message = Text(Member(object, "msg"));
    };
    // The keys and names as program text once; every result shares them.
    static const auto kTexts = [] {
        std::array<std::pair<QString, QString>, std::size(kChecks)> texts;
        for (std::size_t i = 0; i < texts.size(); ++i)
            texts[i] = {QString::fromLatin1(kChecks[i].key), QString::fromUtf8(kChecks[i].name)};
        return texts;
    }();
    results.reserve(results.size() + std::size(kChecks));
    // For the text {} this appends seven results, one for each row not marked onlyWhenPresent,
    // whichever set of checks is asked for.
    for (std::size_t i = 0; i < std::size(kChecks); ++i) {
        const CheckName& check = kChecks[i];
        const bool crossYear = std::strcmp(check.key, "checkCrossYear") == 0;
        const bool falsePrint = std::strcmp(check.key, "falsePrint") == 0;
        // Both narrower sets leave out the cross-year check, so anything but All skips it; only
        // the narrowest one skips falsePrint as well.
        if (crossYear && checks != CheckSet::All)
            continue;
        if (falsePrint && checks == CheckSet::WithoutCrossYearOrFalsePrint)
            continue;
        CheckInfo result;
        bool found = false;
        lookUp(check.key, found, result.code, result.msg);
        if (check.onlyWhenPresent && !found)
            continue;
        result.key = kTexts[i].first;
        result.name = kTexts[i].second;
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
    // Only an array gives legs. A member that is not a string leaves root null and ends here too.
    if (!root.isArray())
        return;
    for (const Json::Value& item : root) {
        // An element that is no object still adds a leg with its initial values, so the number of
        // legs added equals the length of the array.
        TravelAllopatry leg;
        if (item.isObject()) {
            // Each member is tested first, so one that is missing keeps the leg's initial value,
            // while one that is present but null is converted like any other value.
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
                // asDouble throws for strings, arrays and objects, so kinds other than number and
                // bool are given as 0 without calling it. The text has six decimals: 12.5 gives
                // "12.500000".
                const double value = amount.isNumeric() || amount.isBool() ? amount.asDouble() : 0.0;
                leg.amount = QString::asprintf("%f", value);
            }
        }
        legs.push_back(std::move(leg));
    }
}

QString InvoiceAnswerReader::RailwayBillingDate(QString text)
{
    // Digits are not padded: "2019年1月2日" becomes "2019-1-2".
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

QString InvoiceAnswerReader::TrimCreateTime(QString text)
{
    // Cuts whatever the last two characters are, so it must run once per text: "2021-03-05
    // 14:07:09.0" loses ".0", but a second run would cut the seconds.
    if (text.size() < 2)
        return QString();
    text.chop(2);
    return text;
}

namespace {

using TextMember = QString InvoiceInfo::*;
using IntMember = int InvoiceInfo::*;

// The four row types pair a key with the place its value goes. Pointers to members let ReadKey
// fill any field with one loop per table, so a new key of a known shape needs only a new row.
struct IntKey {
    const char* key;
    IntMember member;
};
struct TextKey {
    const char* key;
    TextMember member;
};
// slot is an index into annexTexts when annex is true and into invoiceTexts otherwise, so the flag
// and the enumeration the slot comes from must belong together.
struct SlotKey {
    const char* key;
    int slot;
    bool annex;
};
// For values that are objects holding a code and perhaps a text; codeName and textName are the
// member names inside that object.
struct CodeKey {
    const char* key;
    const char* codeName;
    IntMember code;
    const char* textName;  // null: the object has no text
    TextMember text;
};

// "invId", "purId" and "reimbId" all fill invId, so if an endpoint reads more than one of them
// from the same object, the last one read stays.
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
// The inner names differ from row to row: examineState and reimbursementState keep their code in
// "val" where the others use "value", and veragainState has its text in "desc". A wrong name would
// quietly read as 0 or an empty text.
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

// Looks the value up once, then searches the tables in turn. No key stands in two tables, so their
// order decides nothing. A key that is present with null still overwrites the field, while a false
// result leaves the record untouched.
bool InvoiceAnswerReader::ReadKey(const Json::Value& invoice, const char* key, InvoiceInfo& record)
{
    const Json::Value* found = invoice.isObject() ? invoice.find(key, key + std::strlen(key)) : nullptr;
    if (!found)
        return false;
    const Json::Value& value = *found;
    for (const IntKey& entry : kIntKeys) {
        if (std::strcmp(entry.key, key) == 0) {
            // The member access on entry binds before the .* operator, so this reads as
            // record.*(entry.member).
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
            // A value that is no object gives null for both inner members, so the code becomes 0
            // and the text empty.
            record.*entry.code = IntOf(Member(value, entry.codeName));
            if (entry.textName)
                record.*entry.text = Text(Member(value, entry.textName));
            // The attachment kind's name has a slot of its own.
            if (std::strcmp(key, "annexType") == 0)
                record.annexTexts[AnnexText::annexTypeText] = Text(Member(value, "description"));
            return true;
        }
    }
    return false;
}
