#include "standin/model/Users.h"

#include <algorithm>

namespace standin::model {

int UserTable::add(User user)
{
    if (user.uid == 0) user.uid = m_nextUid;
    m_nextUid = std::max(m_nextUid, user.uid + 1);
    const int id = user.uid;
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
    for (auto& [id, user] : m_users)
        if (user.mobile == mobile) return &user;
    return nullptr;
}

const User* UserTable::findByMobile(const std::string& mobile) const
{
    for (const auto& [id, user] : m_users)
        if (user.mobile == mobile) return &user;
    return nullptr;
}

bool UserTable::remove(int uid)
{
    return m_users.erase(uid) != 0;
}

std::vector<const User*> UserTable::all() const
{
    std::vector<const User*> list;
    for (const auto& [id, user] : m_users) list.push_back(&user);
    return list;
}

}  // namespace standin::model
