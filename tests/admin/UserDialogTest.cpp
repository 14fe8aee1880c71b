// The user dialog against the demo stand-in: its checks, what it lets each role change, the
// company rights it binds and unbinds, and the requests it sends.

#include "PageHelpers.h"
#include "SignedInFixture.h"

#include "admin/CDlgUserManageUserAdd.h"
#include "admin/ConfiguredCompanies.h"
#include "uikit/CGdipButton.h"
#include "uikit/CHeaderCtrlCl.h"
#include "uikit/ReportListDelegate.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

using admintest::RowOf;
using standin::ScriptedAnswer;

// The column of the rights list that holds the company name; column 0 holds the check box. Rows
// are found by this text because their positions change with the search.
constexpr int kCompanyColumn = 1;

class UserDialogTest : public admintest::SignedInFixture
{
protected:
    // Fetches the user from the service by name and expects exactly one match; without a match it
    // returns an empty user after the failed expectation. It also clears the recorded requests, so
    // call it before the actions whose requests are to be counted. The department name comes from
    // the configured lists, which signIn has to load first.
    UserInfo listedUser(const QString& name)
    {
        std::vector<UserInfo> users;
        EXPECT_EQ(theWebClient.GetUsers(QStringLiteral("100,"), 1, 500, QString(), name, users), 0);
        EXPECT_EQ(users.size(), 1u);
        server.clearRequests();
        if (users.empty())
            return {};
        // As the page hands him over: with his department's name.
        users.front().department = ConfiguredCompanies::DepartmentNameOf(users.front().depId).value_or(QString());
        return users.front();
    }

    // Looks the edit up by its object name. findChild returns null for an unknown name and the
    // callers use the result directly, so the name must be one the dialog has.
    static QLineEdit* edit(CDlgUserManageUserAdd& dialog, const char* name)
    {
        return dialog.findChild<QLineEdit*>(QString::fromLatin1(name));
    }

    static void fill(CDlgUserManageUserAdd& dialog, const QString& department, const QString& name,
                     const QString& mobile, const QString& email)
    {
        edit(dialog, "department")->setText(department);
        edit(dialog, "name")->setText(name);
        edit(dialog, "mobile")->setText(mobile);
        edit(dialog, "email")->setText(email);
    }

    // Sets the check in the list itself, not by a mouse click, so the rules for clicking are not
    // exercised here. A missing company fails the test but ends only this helper; the caller goes
    // on.
    static void setChecked(CDlgUserManageUserAdd& dialog, const QString& company, bool checked)
    {
        const int row = RowOf(*dialog.rightsList(), kCompanyColumn, company);
        ASSERT_GE(row, 0) << company.toStdString();
        dialog.rightsList()->SetCheck(row, checked);
    }

    // Sees only the rows now in the list, in their order: a company that a search has removed is
    // not reported, whatever its check was.
    static QStringList checkedCompanies(const CDlgUserManageUserAdd& dialog)
    {
        QStringList names;
        for (int row = 0; row < dialog.rightsList()->GetItemCount(); ++row) {
            if (dialog.rightsList()->GetCheck(row))
                names << dialog.rightsList()->GetItemText(row, kCompanyColumn);
        }
        return names;
    }
};

TEST_F(UserDialogTest, ConfirmationChecksTheFieldsInOrderAndSendsNamesWithoutBlanks)
{
    signIn(admintest::kAdmin);
    // Exactly as long as a name may be. One more character is refused, while two halves of 12 with
    // a blank between them are 25 characters typed but 24 without the blank, and pass: the length
    // counts after the blanks are removed.
    const QString name24 = QString(24, QChar(0x674E));
    struct Case
    {
        QString department;
        QString name;
        QString mobile;
        QString email;
        QString error;  // empty: the user is added
    };
    // Each refused case breaks one rule and leaves the other fields acceptable, so the message
    // points to that rule. A department or name of blanks counts as empty, but a blank inside an
    // email address is an error and is not removed. The accepted cases need different mobile
    // numbers because they are all added to the same service.
    const Case cases[] = {
        {"  ", "张三", "13600000001", "", "请填写部门名称！"},
        {"财务部", "   ", "13600000001", "", "请填写用户姓名！"},
        {"财务部", "张三", "", "", "请填写手机号码！"},
        {"财务部", "张三", "12600000001", "", "手机号格式不正确"},
        {"财务部", "张三", "13600000001", "a.b@mail", "邮箱格式不正确!"},
        {"财务部", "张三", "13600000001", "a b@mail.com", "邮箱格式不正确!"},
        {"财务部", "张", "13600000001", "", "用户名不得少于2位"},
        {"财务部", name24 + "李", "13600000001", "", "用户名最长不得超过24位"},
        {"财 务 部", "张 三", "13600000011", "A.B@Mail.Com", ""},
        {"财务部", name24.left(12) + " " + name24.left(12), "13600000012", "x-y.z@mail.com.cn", ""},
        {"财务部", "Ab", "13600000013", "first.last@example.info", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.name + " / " + c.error).toStdString());
        server.clearRequests();
        CDlgUserManageUserAdd dialog;
        dialog.OnInitDialog();
        fill(dialog, c.department, c.name, c.mobile, c.email);
        dialog.OnConfirm();
        EXPECT_EQ(dialog.errorText(), c.error);
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.error.isEmpty());
        const auto added = server.requestsFor("/users/addUser");
        // A refused entry must stop before anything is sent, so the count is 0 and not merely an
        // unsuccessful request.
        ASSERT_EQ(added.size(), c.error.isEmpty() ? 1u : 0u);
        if (c.error.isEmpty()) {
            const std::string obj = added[0].text("obj").value_or("");
            EXPECT_NE(obj.find(("\"name\":\"" + QString(c.name).remove(QLatin1Char(' ')) + "\"").toStdString()), std::string::npos) << obj;
            EXPECT_NE(obj.find(("\"department\":\"" + QString(c.department).remove(QLatin1Char(' ')) + "\"").toStdString()), std::string::npos) << obj;
            // The test never chose a company or a role: 100 and 财务权限 are what the dialog fills in
            // for a new user.
            EXPECT_NE(obj.find("\"orgId\":100"), std::string::npos) << obj;
            EXPECT_NE(obj.find("\"userRole\":\"财务权限\""), std::string::npos) << obj;
        }
    }
}

TEST_F(UserDialogTest, RightsAreCheckedFromTheOperatorsAndOnlyListedChangesAreSent)
{
    signIn(admintest::kAdmin);
    {
        CDlgUserManageUserAdd dialog;
        // The user has to be set before OnInitDialog, which fills the fields and checks from him;
        // this also turns the dialog into the one for changes.
        dialog.SetUser(listedUser(QStringLiteral("李娜")));
        dialog.OnInitDialog();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("修改"));
        EXPECT_EQ(dialog.findChild<QComboBox*>()->currentText(), QStringLiteral("财务权限"));
        EXPECT_EQ(checkedCompanies(dialog),
                  (QStringList{"杭州青禾贸易有限公司", "苏州明远科技有限公司", "成都锦程物流有限公司"}));
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("count"))->text(), QStringLiteral("共：6条"));
        // Only three of the six rows are checked, so the header's box, which stands for all rows,
        // is off.
        EXPECT_FALSE(dialog.rightsList()->GetHeaderCheck());
        setChecked(dialog, QStringLiteral("杭州青禾贸易有限公司"), false);
        setChecked(dialog, QStringLiteral("南京嘉木餐饮管理有限公司"), true);
        dialog.OnConfirm();
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << dialog.errorText().toStdString();
        // Only the differences from the rights at opening are sent: 103 was checked and 101
        // unchecked, while the two companies that stayed checked appear in neither list. Each id
        // is followed by a comma, the last one too.
        EXPECT_EQ(sent("/agent/org/assignOrg", "treasurerId"), std::vector<std::string>{"1002"});
        EXPECT_EQ(sent("/agent/org/assignOrg", "addOrgIds"), std::vector<std::string>{"103,"});
        EXPECT_EQ(sent("/agent/org/assignOrg", "delOrgIds"), std::vector<std::string>{"101,"});
        // The user keeps his quota and his company.
        EXPECT_EQ(sent("/users/updateUser", "quota"), std::vector<std::string>{R"({"交通费":"500","住宿费":"1200"})"});
        EXPECT_EQ(dialog.quota().size(), 2u);
    }
    server.clearRequests();
    {
        // 苏州 is searched away: it is neither bound nor unbound.
        CDlgUserManageUserAdd dialog;
        dialog.SetUser(listedUser(QStringLiteral("李娜")));
        dialog.OnInitDialog();
        // This uncheck is lost with the row when the search replaces the list by 南京 alone. 南京
        // shows as checked because the first dialog bound it, so this block depends on the one
        // before. Unchecking it then leaves 103 as the only change.
        setChecked(dialog, QStringLiteral("苏州明远科技有限公司"), false);
        dialog.findChild<QLineEdit*>(QStringLiteral("companyFilter"))->setText(QStringLiteral("南京"));
        dialog.OnSearchCompanies();
        EXPECT_EQ(checkedCompanies(dialog), QStringList{QStringLiteral("南京嘉木餐饮管理有限公司")});
        EXPECT_EQ(dialog.rightsList()->GetItemCount(), 1);
        setChecked(dialog, QStringLiteral("南京嘉木餐饮管理有限公司"), false);
        dialog.OnConfirm();
        EXPECT_EQ(sent("/agent/org/assignOrg", "addOrgIds"), std::vector<std::string>{""});
        EXPECT_EQ(sent("/agent/org/assignOrg", "delOrgIds"), std::vector<std::string>{"103,"});
    }
}

TEST_F(UserDialogTest, AFailedAssignmentKeepsTheDialogOpenAndASecondConfirmationOnlyRetriesIt)
{
    signIn(admintest::kAdmin);
    CDlgUserManageUserAdd dialog;
    dialog.SetQuota({{QStringLiteral("交通费"), QStringLiteral("800")}});
    dialog.OnInitDialog();
    fill(dialog, QStringLiteral("财务部"), QStringLiteral("钱七"), QStringLiteral("13600000077"), QString());
    setChecked(dialog, QStringLiteral("杭州青禾贸易有限公司"), true);
    setChecked(dialog, QStringLiteral("苏州明远科技有限公司"), true);
    // The scripted answer serves one request: the first assignment fails, and the second reaches
    // the normal service.
    server.queueAnswer("/agent/org/assignOrg", ScriptedAnswer::Json(R"({"code":-10010,"msg":"暂不可用"})"));

    dialog.OnConfirm();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.userWasAdded());
    EXPECT_EQ(dialog.errorText(), QStringLiteral("公司ID解析错误"));
    // The user already exists at the service by now, so his fields are locked and only the
    // assignment is left to do.
    EXPECT_FALSE(edit(dialog, "name")->isEnabled());

    dialog.OnConfirm();
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << dialog.errorText().toStdString();
    EXPECT_EQ(server.requestsFor("/users/addUser").size(), 1u);
    // Both attempts carry the same ids, so the failed one did not count as done, while addUser was
    // sent just once.
    EXPECT_EQ(sent("/agent/org/assignOrg", "addOrgIds"), (std::vector<std::string>{"101,102,", "101,102,"}));
    const std::string obj = server.requestsFor("/users/addUser")[0].text("obj").value_or("");
    // The quota travels as JSON text inside the JSON of the user, hence the escaped quotes.
    EXPECT_NE(obj.find(R"("quota":"{\"交通费\":\"800\"}")"), std::string::npos) << obj;
}

TEST_F(UserDialogTest, ARefusedAdditionShowsTheServiceReasonAndSendsAgainOnTheNextConfirmation)
{
    signIn(admintest::kAdmin);
    CDlgUserManageUserAdd dialog;
    dialog.OnInitDialog();
    // This mobile number belongs to the demo finance user, so the service itself refuses the
    // addition after the dialog's own checks have passed.
    fill(dialog, QStringLiteral("新部门"), QStringLiteral("重复"), QStringLiteral("13900000002"), QString());
    dialog.OnConfirm();
    EXPECT_EQ(dialog.errorText(), QStringLiteral("手机号已存在"));
    EXPECT_FALSE(dialog.userWasAdded());
    edit(dialog, "mobile")->setText(QStringLiteral("13600000088"));
    dialog.OnConfirm();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Nothing was added the first time, so the second confirmation has to send addUser again,
    // unlike the retry after a failed assignment.
    EXPECT_EQ(server.requestsFor("/users/addUser").size(), 2u);
}

TEST_F(UserDialogTest, WhatEachRoleMayChange)
{
    signIn(admintest::kFinance);
    {
        // A finance user looking at someone else changes nothing and sees no companies.
        CDlgUserManageUserAdd dialog;
        dialog.SetUser(listedUser(QStringLiteral("周敏")));
        dialog.OnInitDialog();
        EXPECT_FALSE(edit(dialog, "name")->isEnabled());
        EXPECT_FALSE(edit(dialog, "mobile")->isEnabled());
        // The dialog is not shown, so isVisible would prove nothing; isHidden tells that the
        // button was hidden explicitly.
        EXPECT_TRUE(dialog.findChild<CGdipButton*>(QStringLiteral("确定"))->isHidden());
        EXPECT_EQ(dialog.rightsList()->GetItemCount(), 0);
        EXPECT_FALSE(edit(dialog, "companyFilter")->isEnabled());
        // The list is empty because the companies were not even requested, not because the service
        // returned none.
        EXPECT_TRUE(server.requestsFor("/agent/org/getOrgs").empty());
    }
    {
        CDlgUserManageUserAdd dialog;
        dialog.SetUser(listedUser(QStringLiteral("李娜")));
        dialog.OnInitDialog();
        EXPECT_TRUE(edit(dialog, "name")->isEnabled());
        EXPECT_FALSE(edit(dialog, "mobile")->isEnabled());
        EXPECT_FALSE(dialog.findChild<QComboBox*>()->isEnabled());
        EXPECT_FALSE(dialog.rightsList()->GetHeaderCtrl()->m_checkBoxShown);
        EXPECT_EQ(dialog.rightsList()->GetItemCount(), 4);
        // His own companies cannot be reassigned by him: nothing is sent for them.
        testsupport::ScopedMessageResponder answers;
        dialog.OnRightsDblClk(0, 1);
        EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("当前[登录用户]不能修改/指派[代账公司]！")});
        dialog.OnConfirm();
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << dialog.errorText().toStdString();
        EXPECT_TRUE(server.requestsFor("/agent/org/assignOrg").empty());
    }
}

TEST_F(UserDialogTest, AClickInTheCheckColumnFlipsTheBoxExactlyOnce)
{
    for (const char* mobile : {admintest::kAdmin, admintest::kFinance}) {
        SCOPED_TRACE(mobile);
        signIn(mobile);
        const bool mayAssign = std::string(mobile) == admintest::kAdmin;
        CDlgUserManageUserAdd dialog;
        // The administrator gets the dialog for a new user, the finance user the one for himself,
        // where the companies are listed but their checks are fixed.
        if (!mayAssign)
            dialog.SetUser(theCurrentUser);
        dialog.OnInitDialog();
        dialog.show();
        // The clicks below need real cell positions, which exist once the window is laid out and
        // on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        CListCtrlCl* rights = dialog.rightsList();
        const bool before = rights->GetCheck(1);
        const QRect box = ReportListDelegate::CheckBoxRect(rights->GetSubItemRect(1, 0));
        QTest::mouseClick(rights->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
        // A click handled twice, by the list and again by the dialog, would end at the old state
        // and fail here for the administrator.
        EXPECT_EQ(rights->GetCheck(1), mayAssign ? !before : before);
        // Below the box, still in the check column.
        QTest::mouseClick(rights->viewport(), Qt::LeftButton, Qt::NoModifier, rights->GetSubItemRect(1, 0).bottomLeft() + QPoint(2, -1));
        // For the administrator this is the second flip, back to the start: unchecked, checked,
        // unchecked. For the finance user nothing has moved.
        EXPECT_EQ(rights->GetCheck(1), before);
        QTest::mouseClick(rights->viewport(), Qt::LeftButton, Qt::NoModifier, rights->GetSubItemRect(1, 2).center());
        EXPECT_EQ(rights->GetCheck(1), before);
        if (mayAssign) {
            // The header's box checks every row.
            const QRect firstSection(0, 0, rights->GetHeaderCtrl()->sectionSize(0), rights->GetHeaderCtrl()->height());
            QTest::mouseClick(rights->GetHeaderCtrl()->viewport(), Qt::LeftButton, Qt::NoModifier, firstSection.center());
            EXPECT_TRUE(rights->GetHeaderCheck());
            for (int row = 0; row < rights->GetItemCount(); ++row)
                EXPECT_TRUE(rights->GetCheck(row)) << row;
        }
        dialog.reject();
    }
}

}  // namespace
