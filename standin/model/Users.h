#pragma once
// The service's users with their roles, passwords and quotas.

#include "standin/model/RowJournal.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace standin::model {

struct User {
    int uid = 0;
    std::string name;
    std::string mobile;  // the sign-in name
    std::string password;
    std::string email;
    std::string userRole;
    int orgId = 0;
    int depId = 0;
    std::string createTime;
    std::string quota = "{}";  // JSON object text: fee type -> amount text
    std::string payee;
    std::string accountNo;
    std::string openingBank;
};

class UserTable {
public:
    // Stores the user under a new id (or its own when set) and returns the id.
    int add(User user);
    User* find(int uid);
    const User* find(int uid) const;
    // The user of lowest id with that mobile number; looked up, not searched, so that adding
    // users one by one stays as fast as the table grows.
    User* findByMobile(const std::string& mobile);
    const User* findByMobile(const std::string& mobile) const;
    // Changes a user's mobile number; the one way to change it, as the lookup by mobile follows it.
    void setMobile(int uid, const std::string& mobile);
    bool remove(int uid);
    // Every user in id order.
    std::vector<const User*> all() const;

    // From startUndo() on, notes each user before its first change (a mutable find counts as
    // one), so undo() puts the table back as it was then; stopUndo() forgets the notes.
    void startUndo();
    void undo();
    void stopUndo();

private:
    // Puts the user of that id back as it was: removed when it did not exist.
    void PutBack(int uid, std::optional<User> before);

    std::map<int, User> m_users;
    std::unordered_map<std::string, std::set<int>> m_uidsByMobile;
    int m_nextUid = 1001;
    RowJournal<User> m_journal;
};

}  // namespace standin::model
