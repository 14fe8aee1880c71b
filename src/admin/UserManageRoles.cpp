/*
 * Decides by exact comparison of role texts and keeps no state, so an unknown or empty role is
 * refused deletion and assignment, yet still opens a company on double-click.
 */
#include "admin/UserManageRoles.h"

namespace UserManageRoles {

bool OffersStaffCommands(const QString& signedInRole)
{
    return signedInRole == kSuperAdmin;
}

QString UserDeletionRefusal(const QString& signedInRole, const QString& targetRole)
{
    if (signedInRole == kSuperAdmin)
        return targetRole == kSuperAdmin ? QStringLiteral("当前[登录用户]不能删除[超级管理员权限用户]！") : QString();
    // Finance may delete any target that is neither super administrator nor finance, an unknown
    // role text included.
    if (signedInRole == kFinance) {
        return targetRole == kSuperAdmin || targetRole == kFinance
                   ? QStringLiteral("当前[登录用户]不能删除[超级管理员权限用户]或[财务权限用户] ！")
                   : QString();
    }
    return QStringLiteral("当前[登录用户]无删除权限！");
}

bool MayDeleteCompanies(const QString& signedInRole)
{
    return signedInRole == kSuperAdmin;
}

bool OpensCompanyOnDoubleClick(const QString& signedInRole)
{
    return signedInRole != kEmployee;
}

bool MayAssignCompanies(const QString& signedInRole)
{
    return signedInRole == kSuperAdmin;
}

UserDialogAccess UserDialogAccessFor(bool addMode, const QString& signedInRole, bool editingHimself)
{
    UserDialogAccess access;
    if (addMode || signedInRole == kSuperAdmin) {
        access.fieldsEnabled = true;
        // Adding unlocks the number for every role; a super administrator editing himself gets
        // false || !true, so it stays locked.
        access.mobileEnabled = addMode || !editingHimself;
        access.confirmShown = true;
        access.rightsEnabled = true;
        access.roleEnabled = true;
    } else if (signedInRole == kFinance && editingHimself) {
        // The mobile number and the role keep their default of false here.
        access.fieldsEnabled = true;
        access.confirmShown = true;
        access.rightsEnabled = true;
        access.selectAllShown = false;
    } else {
        // Everyone else keeps the disabled defaults and loses the search as well.
        access.searchEnabled = false;
    }
    return access;
}

}  // namespace UserManageRoles
