#include "standin/SmsOutbox.h"

#include <iostream>

namespace standin {

void SmsOutbox::send(const std::string& mobile, const std::string& code, const std::string& purpose)
{
    std::lock_guard lock(m_mutex);
    m_sent.push_back(SmsMessage{mobile, code, purpose});
    // One write per line, flushed, so a reader of the log sees the code at once.
    std::cerr << ("talvorium-standin: SMS to " + mobile + " (" + purpose + "): code " + code + "\n") << std::flush;
}

std::vector<SmsMessage> SmsOutbox::sent() const
{
    std::lock_guard lock(m_mutex);
    return m_sent;
}

}  // namespace standin
