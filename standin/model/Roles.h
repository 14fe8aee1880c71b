#pragma once
// The role texts the service hands out, exactly as the program compares them.

#include <string>

namespace standin::model {

inline const std::string kRoleSuperAdmin = "超级管理员权限";
inline const std::string kRoleFinance = "财务权限";
inline const std::string kRoleEmployee = "员工权限";
inline const std::string kRoleAdministrator = "管理员权限";

}  // namespace standin::model
