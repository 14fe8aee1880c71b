#pragma once
// The text messages the stand-in "sends". No phone receives them: each one is written to the
// stand-in's log (standard error) with the number it was meant for and what it is for, so a demo
// user can read the code there, and kept so that tests can read what went out.

#include <mutex>
#include <string>
#include <vector>

namespace standin {

struct SmsMessage {
    std::string mobile;
    std::string code;
    std::string purpose;  // what the code confirms, in the words of the log line
};

class SmsOutbox {
public:
    // Writes "talvorium-standin: SMS to <mobile> (<purpose>): code <code>" to the log.
    void send(const std::string& mobile, const std::string& code, const std::string& purpose);
    std::vector<SmsMessage> sent() const;

private:
    mutable std::mutex m_mutex;
    std::vector<SmsMessage> m_sent;
};

}  // namespace standin
