/*
 * Reads a member tolerantly, then hands its text to the client's plain-text conversion.
 */
#include "webservice/AnswerMembers.h"

#include "webservice/CWebServiceClient.h"

namespace webservice {

QString PlainTextOf(const Json::Value& value, const char* key)
{
    return CWebServiceClient::ToPlainText(TextOf(value, key));
}

}  // namespace webservice
