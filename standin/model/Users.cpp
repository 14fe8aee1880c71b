/*
 * Keeps users in a map by id beside an index from mobile number to the ids holding it, and notes
 * rows in a journal so that a change can be undone. Every method that stores, renumbers or removes
 * a user updates the index along with the map. Rows are noted before they change, since undo
 * restores what was noted.
 */
#include "standin/model/Users.h"

#include <algorithm>
#include <utility>

namespace standin::model {

int UserTable::add(User user)
{
    if (user.uid == 0) user.uid = m_nextUid;
    m_nextUid = std::max(m_nextUid, user.uid + 1);
    const int id = user.uid;
    // Looked up through the const find, which notes nothing itself. A null result records that the
    // id was free, so undo removes the user again.
    m_journal.remember(id, std::as_const(*this).find(id));
    // When a stored user is replaced, the index must lose the old number, or a lookup by it would
    // still lead here.
    if (const auto old = m_users.find(id); old != m_users.end()) m_uidsByMobile[old->second.mobile].erase(id);
    m_uidsByMobile[user.mobile].insert(id);
    m_users[id] = std::move(user);
    return id;
}

User* UserTable::find(int uid)
{
    auto it = m_users.find(uid);
    if (it == m_users.end()) return nullptr;
    // Noted before the pointer is handed out, because the caller may change the user through it
    // unseen.
    m_journal.remember(uid, &it->second);
    return &it->second;
}

const User* UserTable::find(int uid) const
{
    auto it = m_users.find(uid);
    return it == m_users.end() ? nullptr : &it->second;
}

User* UserTable::findByMobile(const std::string& mobile)
{
    // Searches without noting; only the user found then goes through the mutable find.
    const User* user = std::as_const(*this).findByMobile(mobile);
    return user ? find(user->uid) : nullptr;
}

const User* UserTable::findByMobile(const std::string& mobile) const
{
    const auto holders = m_uidsByMobile.find(mobile);
    // Erasing ids can leave an empty set behind for a number, so a found entry may have no holder.
    if (holders == m_uidsByMobile.end() || holders->second.empty()) return nullptr;
    return find(*holders->second.begin());
}

void UserTable::setMobile(int uid, const std::string& mobile)
{
    User* user = find(uid);
    if (!user || user->mobile == mobile) return;
    // Needs the old number, so it comes before the assignment below.
    m_uidsByMobile[user->mobile].erase(uid);
    m_uidsByMobile[mobile].insert(uid);
    user->mobile = mobile;
}

bool UserTable::remove(int uid)
{
    const auto it = m_users.find(uid);
    if (it == m_users.end()) return false;
    m_journal.remember(uid, &it->second);
    m_uidsByMobile[it->second.mobile].erase(uid);
    m_users.erase(it);
    return true;
}

std::vector<const User*> UserTable::all() const
{
    std::vector<const User*> list;
    for (const auto& [id, user] : m_users) list.push_back(&user);
    return list;
}

void UserTable::startUndo()
{
    m_journal.start(m_nextUid);
}

void UserTable::undo()
{
    auto before = m_journal.take();
    if (!before) return;
    for (auto& [uid, user] : before->rows) PutBack(uid, std::move(user));
    // Ids given out since startUndo become free again: if 1005 was next then, it is next once
    // more.
    m_nextUid = before->nextId;
}

void UserTable::stopUndo()
{
    m_journal.stop();
}

void UserTable::PutBack(int uid, std::optional<User> before)
{
    if (const auto now = m_users.find(uid); now != m_users.end()) {
        // Uses the number the user has now, which may differ from the one being restored.
        m_uidsByMobile[now->second.mobile].erase(uid);
        m_users.erase(now);
    }
    if (!before) return;
    // Indexed before the move below empties the record.
    m_uidsByMobile[before->mobile].insert(uid);
    m_users.emplace(uid, std::move(*before));
}

}  // namespace standin::model
