// The dialogs of 我的报销单 on the screen the test runs on: the suite's own, and (through ctest) a
// 1366 x 768 laptop screen and a 1600 x 1000 screen with the desktop at 100 %, 150 % and 200 %.

#include "ReimburseTestBills.h"

#include "reimburse/CDlgReimburseBaseInfo.h"
#include "support/DialogOnScreen.h"

using namespace reimbtest;

namespace {

class DesktopScaleDialogs : public ReimburseFixture
{
protected:
    void SetUp() override
    {
        ReimburseFixture::SetUp();
        theCurrentUser.orgName = QStringLiteral("演示代理记账有限公司");
        theCurrentUser.department = QStringLiteral("财务部");
        theCurrentUser.name = QStringLiteral("李娜");
        server.setAnswer("/agent/bill/getCompany",
                         standin::ScriptedAnswer::Json(
                             R"({"code":0,"msg":"成功","data":{"sumReimbursementState":{},"org":[{"orgId":11,"orgName":"A公司"}]}})"));
        server.setAnswer("/agent/users/getDepartAndUsers",
                         standin::ScriptedAnswer::Json(
                             R"({"code":0,"msg":"成功","data":{"users":[{"id":1005,"username":"赵磊"}],"departs":[{"depId":1,"department":"财务部"}]}})"));
    }
};

TEST_F(DesktopScaleDialogs, TheBillsBaseInfoDialogFitsTheScreen)
{
    CDlgReimburseBaseInfo dialog;
    dialog.m_nOrgId = 11;
    dialog.m_strReimbType = QStringLiteral("费用报销单");
    dialog.OnInitDialog();
    testsupport::ExpectDialogFitsTheScreen(dialog);
}

}  // namespace
