/*
 * Undoes the letter swaps before the Base64 step; the text and UTF-8 forms both build on the byte
 * form.
 */
#include "webservice/AnswerDecoding.h"

#include "foundation/Base64.h"

#include <QByteArrayView>

#include <algorithm>

namespace webservice {

std::string DecodeAnswerBytes(std::string body)
{
    std::replace(body.begin(), body.end(), '-', '/');
    std::replace(body.begin(), body.end(), '*', '+');
    return Base64Decode(body);
}

QString DecodeAnswerText(const std::string& body)
{
    return QString::fromStdString(DecodeAnswerBytes(body));
}

std::string DecodeAnswerUtf8(const std::string& body)
{
    std::string bytes = DecodeAnswerBytes(body);
    // A leading byte order mark also takes the detour, because QString drops it and the raw bytes
    // would keep it.
    if (QByteArrayView(bytes.data(), qsizetype(bytes.size())).isValidUtf8() && !bytes.starts_with("\xEF\xBB\xBF"))
        return bytes;
    return QString::fromStdString(bytes).toStdString();
}

}  // namespace webservice
