/*
 * Converts between QString and UTF-8 and replaces text in place.
 */
#include "webservice/WebTextConversions.h"

std::string UnicodeToUtf8(const QString& text)
{
    return text.toStdString();
}

QString Utf8ToUnicode(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

std::string& StringReplaceAll(std::string& text, const std::string& search, const std::string& replacement)
{
    // An empty search text is found at every position, so the loop below would never end.
    if (search.empty()) return text;
    size_t pos = 0;
    while ((pos = text.find(search, pos)) != std::string::npos) {
        text.replace(pos, search.size(), replacement);
        pos += replacement.size();
    }
    return text;
}
