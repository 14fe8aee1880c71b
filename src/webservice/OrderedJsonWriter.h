#pragma once
// Builds the JSON texts that requests carry, members in the order they are added (a jsoncpp
// object would sort them) and compact, without blanks. Every text value is escaped as a JSON
// string: quote, backslash and control characters escaped, other UTF-8 kept as it is (never
// \uXXXX for Chinese). Numbers are written in the C locale; reals as jsoncpp writes them.
//
//   OrderedJsonObject bill;
//   bill.add("bid", 12).add("name", strName).add("fees", OrderedJsonArray().append(fee));
//   QString body = CWebServiceClient::CodedValue(bill.toQString());

#include <QString>
#include <string>
#include <string_view>

class OrderedJsonArray;

class OrderedJsonObject {
public:
    OrderedJsonObject& add(std::string_view key, const QString& text);
    OrderedJsonObject& add(std::string_view key, std::string_view utf8);
    OrderedJsonObject& add(std::string_view key, const char* utf8) { return add(key, std::string_view(utf8)); }
    OrderedJsonObject& add(std::string_view key, int number);
    OrderedJsonObject& add(std::string_view key, long long number);
    OrderedJsonObject& add(std::string_view key, double number);
    OrderedJsonObject& add(std::string_view key, bool value);
    OrderedJsonObject& add(std::string_view key, const OrderedJsonObject& object);
    OrderedJsonObject& add(std::string_view key, const OrderedJsonArray& array);
    OrderedJsonObject& addNull(std::string_view key);
    // A value that is already a JSON text (e.g. a number text taken over unchanged).
    OrderedJsonObject& addRaw(std::string_view key, std::string_view json);

    bool isEmpty() const { return m_members.empty(); }
    std::string toString() const { return "{" + m_members + "}"; }
    QString toQString() const { return QString::fromStdString(toString()); }

private:
    OrderedJsonObject& member(std::string_view key, std::string_view json);
    std::string m_members;
};

class OrderedJsonArray {
public:
    OrderedJsonArray& append(const QString& text);
    OrderedJsonArray& append(std::string_view utf8);
    OrderedJsonArray& append(const char* utf8) { return append(std::string_view(utf8)); }
    OrderedJsonArray& append(int number);
    OrderedJsonArray& append(long long number);
    OrderedJsonArray& append(double number);
    OrderedJsonArray& append(bool value);
    OrderedJsonArray& append(const OrderedJsonObject& object);
    OrderedJsonArray& append(const OrderedJsonArray& array);
    OrderedJsonArray& appendRaw(std::string_view json);

    bool isEmpty() const { return m_elements.empty(); }
    std::string toString() const { return "[" + m_elements + "]"; }
    QString toQString() const { return QString::fromStdString(toString()); }

private:
    std::string m_elements;
};

// The JSON string literal (quotes included) of UTF-8 text.
std::string JsonQuotedString(std::string_view utf8);
// A real as jsoncpp's writers put it (17 significant digits, ".0" for whole numbers).
std::string JsonRealText(double number);
