#pragma once
// What the service reports after adding users.

#include "foundation/UserInfo.h"

#include <QString>
#include <vector>

struct AddUserResult
{
    int successSize = 0;
    int errorSize = 0;
    std::vector<QString> errorInfo;  // reason i belongs to users[i]
    std::vector<UserInfo> users;     // the refused users first, then the added ones
};
