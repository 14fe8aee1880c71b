#pragma once
// What a handler answers.

#include "standin/ScriptedAnswer.h"

#include <string>
#include <utility>
#include <vector>

namespace standin {

struct Reply {
    int status = 200;
    std::string body;  // on the wire as it is
    std::string contentType = "text/plain;charset=UTF-8";
    std::chrono::milliseconds delay{0};
    ScriptedAnswer::Drop drop = ScriptedAnswer::Drop::None;
    ScriptedAnswer::Flow flow = ScriptedAnswer::Flow::Whole;
    std::chrono::milliseconds tricklePeriod{200};

    // A JSON answer coded as the service codes its answers.
    static Reply Coded(const std::string& json);
    // The usual {"code":…,"msg":…} answer, coded.
    static Reply CodeAndMessage(int code, const std::string& msg);
    static Reply Plain(std::string body, std::string contentType = "text/plain;charset=UTF-8", int status = 200);
    static Reply Status(int status, std::string body = std::string());
    static Reply FromScript(const ScriptedAnswer& answer);
};

// A JSON string literal (quotes included) of UTF-8 text.
std::string JsonQuoted(const std::string& utf8);

}  // namespace standin
