#pragma once
// Undoing the coding of an answer: "-" → "/", "*" → "+", Base64 (which stops at the first
// character outside its alphabet), UTF-8. Never fails; a body that is not a coded answer yields
// text that does not parse as JSON.

#include <QString>
#include <string>

namespace webservice {

// The decoded bytes of an answer body.
std::string DecodeAnswerBytes(std::string body);
// The decoded answer as text.
QString DecodeAnswerText(const std::string& body);
// The decoded answer as UTF-8 text: the decoded bytes themselves when they are UTF-8 already,
// else their text as QString reads it (each broken sequence replaced by U+FFFD), so the result
// is the same as DecodeAnswerText(body).toStdString() without the detour for a well-formed answer.
std::string DecodeAnswerUtf8(const std::string& body);

}  // namespace webservice
