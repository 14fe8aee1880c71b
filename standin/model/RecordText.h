#pragma once
// The model keeps texts as UTF-8 std::string; answers and stored records carry them as JSON
// strings. The conversions both ways, for the model's JSON writers and readers.

#include <QJsonObject>
#include <QString>

#include <string>

namespace standin::model {

inline QString Q(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

// The text under key; empty when the record has none or holds no text there.
inline std::string S(const QJsonObject& record, const char* key)
{
    return record.value(key).toString().toStdString();
}

}  // namespace standin::model
