#pragma once
// A user of the agency, and the signed-in user.

#include "foundation/KeyValueText.h"

#include <QString>
#include <vector>

struct UserInfo
{
    int uid = 0;
    QString name;
    QString mobile;      // the sign-in name
    QString email;
    int depId = 0;
    QString department;
    int orgId = 0;
    QString orgName;
    int parentId = 0;    // filled by the sign-in only
    QString userRole;    // "超级管理员权限", "管理员权限", "财务权限" or "员工权限"
    QString createTime;
    std::vector<KeyValueText> quota;  // fee type -> amount text
    QString payee;
    QString accountNo;
    QString openingBank;
};

// The signed-in user; the sign-in dialog fills it, every page reads it.
extern UserInfo theCurrentUser;
