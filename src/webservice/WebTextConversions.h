#pragma once
// Conversions between the program's text and the narrow texts on the wire. Narrow texts are UTF-8.

#include <QString>
#include <string>

// The UTF-8 bytes of the text.
std::string UnicodeToUtf8(const QString& text);
// The text of UTF-8 bytes; invalid sequences become U+FFFD.
QString Utf8ToUnicode(const std::string& utf8);
// Replaces every occurrence of search, left to right, resuming after each inserted replacement
// (so a replacement that contains the search text does not loop). Returns text.
std::string& StringReplaceAll(std::string& text, const std::string& search, const std::string& replacement);
