#pragma once
// Steps 4 to 7 of every endpoint: parse the decoded answer, read "code" and "msg", hand the
// message on by the method's convention and take "data" when the answer reports success.

#include <json/value.h>

#include <QString>
#include <string>

namespace webservice {

class EndpointAnswer {
public:
    // Parses the text in place, without a copy of it.
    explicit EndpointAnswer(const std::string& json);
    // "data" points into the parsed document, so an answer is neither copied nor moved.
    EndpointAnswer(const EndpointAnswer&) = delete;
    EndpointAnswer& operator=(const EndpointAnswer&) = delete;

    bool parsed() const { return m_parsed; }
    // "code" (0 when missing), or -1 when the answer did not parse.
    int result() const { return m_parsed ? m_code : -1; }
    int code() const { return m_code; }
    // "code" 0 and "msg" "成功".
    bool succeeded() const { return m_succeeded; }
    const std::string& message() const { return m_message; }
    // "data" of the parsed answer (null when missing or the answer did not parse).
    const Json::Value& data() const { return *m_data; }

    // Message always, URL-safe, when the answer parsed.
    void messageAlways(QString* out) const;
    // Message in plain conversion, only when the answer parsed but did not succeed.
    void messageOnFailure(QString* out) const;

private:
    bool m_parsed = false;
    bool m_succeeded = false;
    int m_code = 0;
    std::string m_message;
    Json::Value m_root;
    const Json::Value* m_data;
};

// The answer's result with its message always handed on (see messageAlways()).
inline int ResultWithMessage(const EndpointAnswer& answer, QString& msg)
{
    answer.messageAlways(&msg);
    return answer.result();
}

// The same for callers whose message is optional (null: not wanted).
inline int ResultWithMessage(const EndpointAnswer& answer, QString* msg)
{
    answer.messageAlways(msg);
    return answer.result();
}

}  // namespace webservice
