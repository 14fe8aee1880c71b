#pragma once
// What the signed-in role may do on the users and companies page and in the user dialog. The
// service enforces the same rules; the page only spares the user a request it would refuse.

#include <QString>

namespace UserManageRoles {

inline const QString kSuperAdmin = QStringLiteral("超级管理员权限");
inline const QString kFinance = QStringLiteral("财务权限");
inline const QString kEmployee = QStringLiteral("员工权限");

// Staff template, staff import, 新增用户, 修改 and 删除 are offered to the super administrator only.
bool OffersStaffCommands(const QString& signedInRole);
// Empty when the signed-in role may delete a user of the target role; otherwise the refusal.
QString UserDeletionRefusal(const QString& signedInRole, const QString& targetRole);
bool MayDeleteCompanies(const QString& signedInRole);
// A double-click on a company row opens it for every role but the employee's.
bool OpensCompanyOnDoubleClick(const QString& signedInRole);
// Binding and unbinding companies in the user dialog.
bool MayAssignCompanies(const QString& signedInRole);

// What the user dialog lets the signed-in user change.
struct UserDialogAccess
{
    bool fieldsEnabled = false;   // department, user name, e-mail
    bool mobileEnabled = false;
    bool confirmShown = false;
    bool rightsEnabled = false;   // the company rights list
    bool roleEnabled = false;
    bool selectAllShown = true;   // the rights list's header box
    bool searchEnabled = true;    // the company filter and its button
};
UserDialogAccess UserDialogAccessFor(bool addMode, const QString& signedInRole, bool editingHimself);

}  // namespace UserManageRoles
