#pragma once
// The SMS confirmations that guard invoice deletion and the change of a company's deletion
// number: a session per code sent, confirmed once the typed code matched.

#include <map>
#include <string>

namespace standin::model {

struct DeletionSession {
    std::string mobile;
    std::string code;
    int uid = 0;
    int orgId = 0;  // the company whose deletion number received the code
    bool confirmed = false;
};

class DeletionCodes {
public:
    // A new session for the code sent to the mobile number; returns its id.
    std::string open(const std::string& mobile, const std::string& code, int uid, int orgId);
    DeletionSession* find(const std::string& session);
    // True when the session exists, belongs to the user and the code matches; marks it confirmed.
    bool confirm(const std::string& session, const std::string& code);
    // True when the confirmed session of the user carries the code.
    bool allows(const std::string& session, const std::string& code, int uid) const;

private:
    std::map<std::string, DeletionSession> m_sessions;
    int m_counter = 0;
};

}  // namespace standin::model
