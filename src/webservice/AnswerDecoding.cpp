#include "webservice/AnswerDecoding.h"

#include "foundation/Base64.h"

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

}  // namespace webservice
