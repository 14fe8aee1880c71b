/*
 * Builds replies in two ways: JSON answers pass through the answer coding, while plain and status
 * replies keep their body as given. CodeAndMessage() goes through Coded(), and Status() through
 * Plain().
 */
#include "standin/Reply.h"

#include "standin/StandinCodec.h"

#include <cstdio>

namespace standin {

Reply Reply::Coded(const std::string& json)
{
    Reply reply;
    reply.body = StandinCodec::EncodeAnswer(json);
    return reply;
}

Reply Reply::CodeAndMessage(int code, const std::string& msg)
{
    // The message is quoted and escaped here, so callers pass it as plain text: 1 and "no" become
    // {"code":1,"msg":"no"} before coding.
    return Coded("{\"code\":" + std::to_string(code) + ",\"msg\":" + JsonQuoted(msg) + "}");
}

Reply Reply::Plain(std::string body, std::string contentType, int status)
{
    Reply reply;
    reply.body = std::move(body);
    reply.contentType = std::move(contentType);
    reply.status = status;
    return reply;
}

Reply Reply::Status(int status, std::string body)
{
    return Plain(std::move(body), "text/plain;charset=UTF-8", status);
}

Reply Reply::FromScript(const ScriptedAnswer& answer)
{
    Reply reply;
    reply.status = answer.status;
    // A raw script text goes out as written; otherwise it is coded like a handler's JSON answer.
    reply.body = answer.raw ? answer.text : StandinCodec::EncodeAnswer(answer.text);
    // An empty type in the script keeps the default of Reply.
    if (!answer.contentType.empty()) reply.contentType = answer.contentType;
    reply.delay = answer.delay;
    reply.drop = answer.drop;
    reply.flow = answer.flow;
    reply.tricklePeriod = answer.tricklePeriod;
    return reply;
}

std::string JsonQuoted(const std::string& utf8)
{
    std::string out = "\"";
    for (const char c : utf8) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
                out += buffer;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

}  // namespace standin
