/*
 * Parses an answer once, at construction, and keeps its code, message and a pointer to its data;
 * the message methods then convert the stored text for callers who want it.
 */
#include "webservice/EndpointAnswer.h"

#include "foundation/CJsonParsing.h"
#include "webservice/CWebServiceClient.h"

namespace webservice {

namespace {

const Json::Value& NullValue()
{
    // Static, so references and pointers to it stay valid beyond the call.
    static const Json::Value null;
    return null;
}

// A member of the root, read without adding it; null when the root is no object or lacks it.
const Json::Value& RootMember(const Json::Value& root, const char* key)
{
    if (!root.isObject()) return NullValue();
    const Json::Value* member = root.find(key, key + std::char_traits<char>::length(key));
    return member ? *member : NullValue();
}

}  // namespace

EndpointAnswer::EndpointAnswer(const std::string& json) : m_data(&NullValue())
{
    m_parsed = CJsonParsing::ParseText(json.data(), json.data() + json.size(), m_root);
    // An unparsed answer keeps data() on the shared null value and leaves the callers' message
    // strings untouched.
    if (!m_parsed) return;
    m_code = CJsonParsing::ToInt(RootMember(m_root, "code"));
    m_message = CJsonParsing::ToString(RootMember(m_root, "msg"));
    m_succeeded = CWebServiceClient::IsSuccessAnswer(m_code, m_message);
    m_data = &RootMember(m_root, "data");
}

void EndpointAnswer::messageAlways(QString* out) const
{
    if (m_parsed && out) *out = CWebServiceClient::ToUrlSafeText(m_message);
}

void EndpointAnswer::messageOnFailure(QString* out) const
{
    if (m_parsed && !m_succeeded && out) *out = CWebServiceClient::ToPlainText(m_message);
}

}  // namespace webservice
