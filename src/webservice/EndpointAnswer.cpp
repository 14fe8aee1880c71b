#include "webservice/EndpointAnswer.h"

#include "foundation/CJsonParsing.h"
#include "webservice/CWebServiceClient.h"

namespace webservice {

EndpointAnswer::EndpointAnswer(const std::string& json)
{
    CJsonParsing parser;
    m_parsed = parser.Parse(json);
    if (!m_parsed) return;
    m_code = parser.GetInt("code");
    m_message = parser.GetString("msg");
    m_succeeded = CWebServiceClient::IsSuccessAnswer(m_code, m_message);
    m_data = parser.GetValue("data");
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
