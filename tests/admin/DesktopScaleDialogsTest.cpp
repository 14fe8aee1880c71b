// The dialogs of 用户管理 on the screen the test runs on: the suite's own, and (through ctest) a
// 1366 x 768 laptop screen and a 1600 x 1000 screen with the desktop at 100 %, 150 % and 200 %.

#include "SignedInFixture.h"

#include "admin/CDlgUserManageUserAdd.h"
#include "support/DialogOnScreen.h"

namespace {

class DesktopScaleDialogs : public admintest::SignedInFixture
{
};

TEST_F(DesktopScaleDialogs, TheUserDialogFitsTheScreenToAddAndToChangeAUser)
{
    signIn(admintest::kAdmin);
    {
        SCOPED_TRACE("新增");
        CDlgUserManageUserAdd dialog;
        dialog.OnInitDialog();
        testsupport::ExpectDialogFitsTheScreen(dialog);
    }
    {
        SCOPED_TRACE("修改");
        CDlgUserManageUserAdd dialog;
        dialog.SetUser(theCurrentUser);
        dialog.OnInitDialog();
        testsupport::ExpectDialogFitsTheScreen(dialog);
    }
}

}  // namespace
