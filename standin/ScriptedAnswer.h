#pragma once
// An answer a test sets for one path, instead of what the handlers would say.

#include <chrono>
#include <string>

namespace standin {

struct ScriptedAnswer {
    enum class Drop {
        None,
        BeforeAnswer,  // close the connection without a byte of answer
        MidAnswer,     // announce the whole body, send part of it, close
    };

    // How the body goes out: whole, or a 200 answer (chunked) that never ends.
    enum class Flow {
        Whole,
        Endless,  // as fast as the connection takes it
        Trickle,  // one byte per tricklePeriod
    };

    std::string text;    // the JSON text (coded on the way out) or, with raw, the body itself
    bool raw = false;    // send text unchanged
    int status = 200;
    std::chrono::milliseconds delay{0};  // before the answer starts
    Drop drop = Drop::None;
    std::string contentType;  // empty: text/plain;charset=UTF-8
    bool passThrough = false;  // a queued entry that lets the path's handler answer this request
    Flow flow = Flow::Whole;
    std::chrono::milliseconds tricklePeriod{200};

    static ScriptedAnswer Json(std::string json, int status = 200)
    {
        ScriptedAnswer a;
        a.text = std::move(json);
        a.status = status;
        return a;
    }
    static ScriptedAnswer Raw(std::string body, int status = 200)
    {
        ScriptedAnswer a;
        a.text = std::move(body);
        a.raw = true;
        a.status = status;
        return a;
    }
    static ScriptedAnswer Dropped(Drop how, std::string body = std::string(64, 'A'))
    {
        ScriptedAnswer a;
        a.text = std::move(body);
        a.raw = true;
        a.drop = how;
        return a;
    }
    // Queued before a failing answer, lets the handler answer the requests ahead of it (fail only
    // the k-th upload while the others do their real work).
    static ScriptedAnswer PassThrough()
    {
        ScriptedAnswer a;
        a.passThrough = true;
        return a;
    }
    // Base64 letters without end, so nothing tells the answer apart from a very long one.
    static ScriptedAnswer Endless()
    {
        ScriptedAnswer a;
        a.raw = true;
        a.flow = Flow::Endless;
        return a;
    }
    static ScriptedAnswer Trickle(std::chrono::milliseconds period)
    {
        ScriptedAnswer a;
        a.raw = true;
        a.flow = Flow::Trickle;
        a.tricklePeriod = period;
        return a;
    }
    ScriptedAnswer& after(std::chrono::milliseconds wait)
    {
        delay = wait;
        return *this;
    }
};

}  // namespace standin
