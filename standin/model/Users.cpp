#include "standin/model/Users.h"

#include <algorithm>
#include <utility>

namespace standin::model {

int UserTable::add(User user)
{
    if (user.uid == 0) user.uid = m_nextUid;
    m_nextUid = std::max(m_nextUid, user.uid + 1);
    const int id = user.uid;
    if (const auto old = m_users.find(id); old != m_users.end()) m_uidsByMobile[old->second.mobile].erase(id);
    m_uidsByMobile[user.mobile].insert(id);
    m_users[id] = std::move(user);
    return id;
}

User* UserTable::find(int uid)
{
    auto it = m_users.find(uid);
    return it == m_users.end() ? nullptr : &it->second;
}

const User* UserTable::find(int uid) const
{
    auto it = m_users.find(uid);
    return it == m_users.end() ? nullptr : &it->second;
}

User* UserTable::findByMobile(const std::string& mobile)
{
    return const_cast<User*>(std::as_const(*this).findByMobile(mobile));
}

const User* UserTable::findByMobile(const std::string& mobile) const
{
    const auto holders = m_uidsByMobile.find(mobile);
    if (holders == m_uidsByMobile.end() || holders->second.empty()) return nullptr;
    return find(*holders->second.begin());
}

void UserTable::setMobile(int uid, const std::string& mobile)
{
    User* user = find(uid);
    if (!user || user->mobile == mobile) return;
    m_uidsByMobile[user->mobile].erase(uid);
    m_uidsByMobile[mobile].insert(uid);
    user->mobile = mobile;
}

bool UserTable::remove(int uid)
{
    const auto it = m_users.find(uid);
    if (it == m_users.end()) return false;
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

}  // namespace standin::model
