/*
 * Builds JSON text directly by appending to one string, so members keep the order of the calls,
 * whereas Json::Value sorts its keys. Each typed overload turns its value into JSON text and
 * passes it to member() or AppendElement(), which place the commas. Nested objects and arrays are
 * turned into text when they are added, so they must be complete by then; later changes to them do
 * not reach the outer text.
 */
#include "webservice/OrderedJsonWriter.h"

#include <json/writer.h>

#include <cstdio>

// Escapes the quote, the backslash and the control characters, as JSON demands; other bytes,
// including those of multi-byte UTF-8 characters, pass unchanged.
std::string JsonQuotedString(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size() + 2);
    out += '"';
    for (const char c : utf8) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            // The cast matters where char is signed: bytes from 0x80 up would be negative there
            // and be taken for control characters, which would break up UTF-8 text.
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

std::string JsonRealText(double number)
{
    // Uses jsoncpp's own conversion, because std::to_string would keep just six decimals and turn
    // 0.0000001 into zero.
    return Json::valueToString(number);
}

OrderedJsonObject& OrderedJsonObject::member(std::string_view key, std::string_view json)
{
    // Empty only before the first member, since each member adds at least a quoted key and a
    // colon. A key added twice appears twice, as nothing looks for an earlier one.
    if (!m_members.empty()) m_members += ',';
    m_members += JsonQuotedString(key);
    m_members += ':';
    m_members += json;
    return *this;
}

OrderedJsonObject& OrderedJsonObject::add(std::string_view key, const QString& text)
{
    return member(key, JsonQuotedString(text.toStdString()));
}

OrderedJsonObject& OrderedJsonObject::add(std::string_view key, std::string_view utf8)
{
    return member(key, JsonQuotedString(utf8));
}

OrderedJsonObject& OrderedJsonObject::add(std::string_view key, int number)
{
    return member(key, std::to_string(number));
}

OrderedJsonObject& OrderedJsonObject::add(std::string_view key, long long number)
{
    return member(key, std::to_string(number));
}

OrderedJsonObject& OrderedJsonObject::add(std::string_view key, double number)
{
    return member(key, JsonRealText(number));
}

OrderedJsonObject& OrderedJsonObject::add(std::string_view key, bool value)
{
    // The bare words true and false, not quoted ones, so this goes to member() without
    // JsonQuotedString.
    return member(key, value ? "true" : "false");
}

OrderedJsonObject& OrderedJsonObject::add(std::string_view key, const OrderedJsonObject& object)
{
    return member(key, object.toString());
}

OrderedJsonObject& OrderedJsonObject::add(std::string_view key, const OrderedJsonArray& array)
{
    return member(key, array.toString());
}

OrderedJsonObject& OrderedJsonObject::addNull(std::string_view key)
{
    return member(key, "null");
}

// The text goes in unquoted and unchecked, so the caller must pass one complete JSON value;
// anything else spoils the whole object.
OrderedJsonObject& OrderedJsonObject::addRaw(std::string_view key, std::string_view json)
{
    return member(key, json);
}

namespace {

void AppendElement(std::string& elements, std::string_view json)
{
    // The comma depends on earlier text being there, so an element must not be an empty text: the
    // one after it could lose its comma.
    if (!elements.empty()) elements += ',';
    elements += json;
}

}  // namespace

OrderedJsonArray& OrderedJsonArray::append(const QString& text)
{
    AppendElement(m_elements, JsonQuotedString(text.toStdString()));
    return *this;
}

OrderedJsonArray& OrderedJsonArray::append(std::string_view utf8)
{
    AppendElement(m_elements, JsonQuotedString(utf8));
    return *this;
}

OrderedJsonArray& OrderedJsonArray::append(int number)
{
    AppendElement(m_elements, std::to_string(number));
    return *this;
}

OrderedJsonArray& OrderedJsonArray::append(long long number)
{
    AppendElement(m_elements, std::to_string(number));
    return *this;
}

OrderedJsonArray& OrderedJsonArray::append(double number)
{
    AppendElement(m_elements, JsonRealText(number));
    return *this;
}

OrderedJsonArray& OrderedJsonArray::append(bool value)
{
    AppendElement(m_elements, value ? "true" : "false");
    return *this;
}

OrderedJsonArray& OrderedJsonArray::append(const OrderedJsonObject& object)
{
    AppendElement(m_elements, object.toString());
    return *this;
}

OrderedJsonArray& OrderedJsonArray::append(const OrderedJsonArray& array)
{
    AppendElement(m_elements, array.toString());
    return *this;
}

// As with addRaw, the caller answers for the text being one complete JSON value.
OrderedJsonArray& OrderedJsonArray::appendRaw(std::string_view json)
{
    AppendElement(m_elements, json);
    return *this;
}
