#pragma once
// Access tokens of signed-in users, login keys per mobile number, and the SMS challenges of
// sign-up, password reset and company sign-up.

#include <map>
#include <optional>
#include <string>

namespace standin::model {

struct SmsChallenge {
    std::string mobile;
    std::string code;  // as sent by SMS, leading zeros included
    std::string tmpl;  // what it guards ("1" sign-up, "2" password reset, "6" deletion, "admin" company sign-up)
};

class Sessions {
public:
    // A new token for the user (earlier tokens of the user stay valid until sign-out).
    std::string issueToken(int uid);
    // The user of a token; accepts the token alone or with the "agent#" the program puts in front.
    std::optional<int> userOf(const std::string& token) const;
    // Ends every token of the user.
    void signOut(int uid);

    // A fresh login key for the mobile number.
    std::string issueLoginKey(const std::string& mobile);

    // A challenge with the demo code; returns its id (the "flag" or "sessionId" the program sends back).
    std::string openChallenge(const std::string& mobile, const std::string& tmpl);
    // True when the id names an open challenge of this mobile and kind with this code; a met challenge closes.
    bool meetChallenge(const std::string& id, const std::string& mobile, const std::string& tmpl,
                       const std::string& code, bool close = true);

    // The code every demo SMS carries; it starts with a zero on purpose.
    static const std::string kDemoSmsCode;

private:
    std::map<std::string, int> m_tokens;
    std::map<std::string, int> m_loginKeyCount;
    std::map<std::string, SmsChallenge> m_challenges;
    int m_counter = 0;
};

}  // namespace standin::model
