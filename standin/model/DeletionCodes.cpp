/*
 * Sessions move from open() through confirm() to allows(), which accepts only a confirmed session
 * with the same code and user. They are held in memory by id.
 */
#include "standin/model/DeletionCodes.h"

#include <QUuid>

namespace standin::model {

std::string DeletionCodes::open(const std::string& mobile, const std::string& code, int uid, int orgId)
{
    // The counter alone keeps ids distinct within this table; 12 hex digits of a random UUID
    // follow it, as in "del-1-" plus those digits.
    std::string id = "del-" + std::to_string(++m_counter) + "-" +
                     QUuid::createUuid().toString(QUuid::Id128).toStdString().substr(0, 12);
    m_sessions[id] = DeletionSession{mobile, code, uid, orgId, false};
    return id;
}

DeletionSession* DeletionCodes::find(const std::string& session)
{
    auto it = m_sessions.find(session);
    return it == m_sessions.end() ? nullptr : &it->second;
}

bool DeletionCodes::confirm(const std::string& session, const std::string& code)
{
    DeletionSession* found = find(session);
    // An empty code is refused outright, so it can't match a session that was opened with an empty
    // one.
    if (!found || code.empty() || found->code != code) return false;
    found->confirmed = true;
    return true;
}

bool DeletionCodes::allows(const std::string& session, const std::string& code, int uid) const
{
    auto it = m_sessions.find(session);
    return it != m_sessions.end() && it->second.confirmed && it->second.code == code && it->second.uid == uid;
}

}  // namespace standin::model
