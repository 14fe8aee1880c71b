#pragma once
// Reading members of an answer's "data" without jsoncpp throwing on a value of the wrong kind:
// a member of something that is not an object is null, and null reads as 0 or "".

#include "foundation/CJsonParsing.h"

#include <json/value.h>

#include <QString>

#include <string>

namespace webservice {

// value[key] when value is an object holding key; otherwise a null value.
inline const Json::Value& MemberOf(const Json::Value& value, const char* key)
{
    static const Json::Value null;
    if (!value.isObject()) return null;
    const Json::Value* found = value.find(key, key + std::char_traits<char>::length(key));
    return found ? *found : null;
}

inline int IntOf(const Json::Value& value, const char* key) { return CJsonParsing::ToInt(MemberOf(value, key)); }
inline std::string TextOf(const Json::Value& value, const char* key) { return CJsonParsing::ToString(MemberOf(value, key)); }
// True when value is an object holding key, whatever the member's value.
inline bool HasMember(const Json::Value& value, const char* key) { return value.isObject() && value.isMember(key); }
// True when the member is there and not null.
inline bool HasValue(const Json::Value& value, const char* key) { return !MemberOf(value, key).isNull(); }
// The member's text as the program shows it (the service's coding undone).
QString PlainTextOf(const Json::Value& value, const char* key);

}  // namespace webservice
