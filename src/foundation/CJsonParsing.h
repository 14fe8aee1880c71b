#pragma once
// One parsed JSON document (an answer of the web service) with the look-ups the endpoint
// methods use on "code", "msg" and "data".
//
// Like jsoncpp's own non-constant access, looking up a key that an object lacks adds that key
// with a null value, so HasMember answers true for it afterwards. Unlike a bare jsoncpp value,
// no look-up or conversion throws: a member of the wrong kind reads as 0, false or "".

#include <json/value.h>

#include <string>
#include <vector>

class CJsonParsing {
public:
    CJsonParsing() = default;
    CJsonParsing(const CJsonParsing&) = delete;
    CJsonParsing& operator=(const CJsonParsing&) = delete;

    // Parses the whole text into the root (comments allowed); false for empty or malformed text.
    bool Parse(std::string text);
    // The same parse of [begin, end) into root, reading the text where it lies; root is null
    // when it fails.
    static bool ParseText(const char* begin, const char* end, Json::Value& root);

    bool HasMember(std::string key);

    Json::Value GetValue(std::string key);
    Json::Value GetNestedValue(std::string key1, std::string key2);
    Json::Value GetNestedValue3(std::string key1, std::string key2, std::string key3);

    // Integer of a number or boolean member; 0 when missing, out of range or not a number.
    int GetInt(std::string key);
    int GetNestedInt(std::string key1, std::string key2);
    // Truth of a boolean or number member; false when missing or of another kind.
    bool GetNestedBool(std::string key1, std::string key2);
    // Text of a string member; a number or boolean gives its JSON text, anything else "".
    std::string GetString(std::string key);
    std::string GetNestedString(std::string key1, std::string key2);

    // The conversions above, usable on any value (the invoice reader reads members this way).
    static int ToInt(const Json::Value& value);
    static bool ToBool(const Json::Value& value);
    static std::string ToString(const Json::Value& value);

    // Member names of an object ordered by their GBK bytes (pinyin order for Chinese names, as the
    // users know it from the service's other programs); jsoncpp itself orders by UTF-8 bytes.
    // Empty for anything but an object.
    static std::vector<std::string> MemberNamesInGbkOrder(const Json::Value& object);

    const Json::Value& Root() const { return m_root; }

private:
    // root[key] with jsoncpp's adding look-up where the node is an object or null; a node of
    // another kind is left alone and a null value is returned instead of throwing.
    static Json::Value& Member(Json::Value& node, const std::string& key);

    Json::Value m_root;
};
