/*
 * Parses a JSON answer and reads its members by key, with fallback values for missing or
 * unsuitable ones. Parse fills m_root; the getters descend from there through Member, one key per
 * level, and the typed ones pass the node they reach to ToInt, ToBool or ToString. As Member may
 * add keys to m_root, even a read changes the document, so two threads must not use one object at
 * the same time.
 */
#include "foundation/CJsonParsing.h"

#include "foundation/GbkCodec.h"

#include <json/reader.h>

#include <QString>

#include <algorithm>

#include <climits>
#include <cmath>
#include <exception>

bool CJsonParsing::Parse(std::string text)
{
    return ParseText(text.data(), text.data() + text.size(), m_root);
}

bool CJsonParsing::ParseText(const char* begin, const char* end, Json::Value& root)
{
    Json::Reader reader;  // default features: comments allowed and collected
    try {
        return reader.parse(begin, end, root, true);
    } catch (const std::exception&) {
        // jsoncpp throws when nesting exceeds its depth limit; that is a malformed answer too.
        root = Json::Value();
        return false;
    }
}

Json::Value& CJsonParsing::Member(Json::Value& node, const std::string& key)
{
    // A null node counts as an empty object, so a nested look-up under a missing key1 turns that
    // member into an object holding key2 with null.
    if (node.isNull() || node.isObject())
        return node[key];
    // A scratch value per thread: callers only read through the reference.
    thread_local Json::Value scratch;
    // Cleared on each use, because a nested look-up receives this null value as its node and adds
    // its own key to it.
    scratch = Json::Value();
    return scratch;
}

bool CJsonParsing::HasMember(std::string key)
{
    return m_root.isObject() && m_root.isMember(key);
}

Json::Value CJsonParsing::GetValue(std::string key)
{
    return Member(m_root, key);
}

Json::Value CJsonParsing::GetNestedValue(std::string key1, std::string key2)
{
    return Member(Member(m_root, key1), key2);
}

Json::Value CJsonParsing::GetNestedValue3(std::string key1, std::string key2, std::string key3)
{
    return Member(Member(Member(m_root, key1), key2), key3);
}

int CJsonParsing::GetInt(std::string key)
{
    return ToInt(Member(m_root, key));
}

int CJsonParsing::GetNestedInt(std::string key1, std::string key2)
{
    return ToInt(Member(Member(m_root, key1), key2));
}

bool CJsonParsing::GetNestedBool(std::string key1, std::string key2)
{
    return ToBool(Member(Member(m_root, key1), key2));
}

std::string CJsonParsing::GetString(std::string key)
{
    return ToString(Member(m_root, key));
}

std::string CJsonParsing::GetNestedString(std::string key1, std::string key2)
{
    return ToString(Member(Member(m_root, key1), key2));
}

int CJsonParsing::ToInt(const Json::Value& value)
{
    switch (value.type()) {
    case Json::intValue: {
        const Json::Int64 v = value.asInt64();
        // Checked before narrowing: 3000000000 gives 0 rather than a wrapped number.
        return (v >= INT_MIN && v <= INT_MAX) ? static_cast<int>(v) : 0;
    }
    case Json::uintValue: {
        const Json::UInt64 v = value.asUInt64();
        return v <= static_cast<Json::UInt64>(INT_MAX) ? static_cast<int>(v) : 0;
    }
    case Json::realValue: {
        const double v = value.asDouble();
        // The cast drops the fraction, so the bounds lie one beyond the int range and are
        // exclusive: 2147483647.9 gives 2147483647, but 2147483648.0 gives 0.
        return (std::isfinite(v) && v > double(INT_MIN) - 1.0 && v < double(INT_MAX) + 1.0) ? static_cast<int>(v) : 0;
    }
    case Json::booleanValue:
        return value.asBool() ? 1 : 0;
    default:
        return 0;
    }
}

bool CJsonParsing::ToBool(const Json::Value& value)
{
    switch (value.type()) {
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
    case Json::booleanValue:
        return value.asBool();
    // Text is not interpreted: the string "true" reads as false.
    default:
        return false;
    }
}

std::string CJsonParsing::ToString(const Json::Value& value)
{
    switch (value.type()) {
    case Json::stringValue:
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
    case Json::booleanValue:
        return value.asString();
    default:
        return std::string();
    }
}

std::vector<std::string> CJsonParsing::MemberNamesInGbkOrder(const Json::Value& object)
{
    std::vector<std::string> names;
    if (!object.isObject())
        return names;
    std::vector<std::pair<QByteArray, std::string>> keyed;
    // The GBK bytes are computed once per name and kept beside it, so the sort need not convert at
    // every comparison.
    for (const std::string& name : object.getMemberNames())
        keyed.emplace_back(GbkCodec::FromUnicode(QString::fromStdString(name)), name);
    // Names with equal GBK bytes keep the order in which jsoncpp listed them.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    names.reserve(keyed.size());
    for (auto& entry : keyed)
        names.push_back(std::move(entry.second));
    return names;
}
