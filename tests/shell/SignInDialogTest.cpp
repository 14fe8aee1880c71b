#include "FakeShellServices.h"
#include "ShellTestHelpers.h"

#include "shell/CDlgLoginUser.h"
#include "uikit/CGdipButton.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

class SignInDialogTest : public ::testing::Test
{
protected:
    void TearDown() override { theCurrentUser = UserInfo(); }
    FakeShellServices services;
};

TEST_F(SignInDialogTest, InputAndServiceFailuresStayInTheStatusLine)
{
    struct Case
    {
        QString account;
        QString password;
        int code;
        QString message;
        QString status;
        bool asksService;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("   "), QStringLiteral("pw"), 0, {}, QStringLiteral("用户名不能为空！"), false},
        {QStringLiteral("1380000000"), QStringLiteral("pw"), 0, {}, QStringLiteral("手机号格式不正确"), false},
        {QStringLiteral("１３８００００００００"), QStringLiteral("pw"), 0, {}, QStringLiteral("手机号格式不正确"), false},
        {QStringLiteral("13800000001"), QStringLiteral("  "), 0, {}, QStringLiteral("密码不能为空!"), false},
        {QStringLiteral("13800000001"), QStringLiteral("pw"), 1001, QStringLiteral("密码错误"), QStringLiteral("密码错误"), true},
        {QStringLiteral("13800000001"), QStringLiteral("pw"), -100, QStringLiteral("网络异常,请检查当前网络！"),
         QStringLiteral("网络异常,请检查当前网络！"), true},
        {QStringLiteral("13800000001"), QStringLiteral("pw"), -1, QString(), QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status.toStdString());
        FakeShellServices fresh;
        fresh.loginCode = c.code;
        fresh.loginMessage = c.message;
        CDlgLoginUser dialog(fresh);
        dialog.show();
        dialog.accountEdit()->setText(c.account);
        dialog.passwordEdit()->setText(c.password);
        dialog.signInButton()->click();
        EXPECT_EQ(dialog.statusText(), c.status);
        EXPECT_EQ(fresh.count(QStringLiteral("login")), c.asksService ? 1 : 0);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.accountEdit()->text(), c.account);
        EXPECT_EQ(fresh.count(QStringLiteral("writeLoginInfo")), 0);
    }
}

TEST_F(SignInDialogTest, RefusedRolesStayInTheDialogAndAdmittedOnesEndIt)
{
    for (const QString& role : {QStringLiteral("员工权限"), QStringLiteral("管理员权限"), QStringLiteral("财务权限"),
                                QStringLiteral("超级管理员权限"), QStringLiteral("出纳权限")}) {
        SCOPED_TRACE(role.toStdString());
        FakeShellServices fresh;
        fresh.loginUser = shelltest::UserWithRole(role);
        CDlgLoginUser dialog(fresh);
        dialog.show();
        dialog.accountEdit()->setText(QStringLiteral("138 0000 0001"));
        dialog.passwordEdit()->setText(QStringLiteral(" se cret "));
        dialog.signInButton()->click();
        const bool refused = role == QStringLiteral("员工权限") || role == QStringLiteral("管理员权限");
        EXPECT_EQ(theCurrentUser.userRole, role);  // also for a refused account
        EXPECT_EQ(dialog.statusText(), refused ? QStringLiteral("该账户没有登录权限!") : QString());
        EXPECT_EQ(dialog.result(), refused ? QDialog::Rejected : QDialog::Accepted);
        EXPECT_EQ(fresh.lastLoginMobile, QStringLiteral("13800000001"));
        EXPECT_EQ(fresh.lastLoginPassword, QStringLiteral("secret"));
        EXPECT_EQ(fresh.count(QStringLiteral("writeLoginInfo")), refused ? 0 : 1);
    }
}

TEST_F(SignInDialogTest, TheRememberedSignInIsShownAndWrittenAsTheBoxesSay)
{
    services.remembered = {QStringLiteral("13800000001"), QStringLiteral("secret"), true, true};
    services.loginUser = shelltest::UserWithRole(QStringLiteral("财务权限"));
    {
        CDlgLoginUser dialog(services);
        EXPECT_EQ(dialog.accountEdit()->text(), QStringLiteral("13800000001"));
        EXPECT_EQ(dialog.passwordEdit()->text(), QStringLiteral("secret"));
        EXPECT_EQ(dialog.passwordEdit()->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(dialog.rememberAccountBox()->isChecked());
        EXPECT_TRUE(dialog.rememberPasswordBox()->isChecked());
        dialog.rememberPasswordBox()->setChecked(false);
        dialog.OnSignIn();
        EXPECT_EQ(services.written.userName, QStringLiteral("13800000001"));
        EXPECT_TRUE(services.written.saveUserName);
        EXPECT_EQ(services.written.password, QString());
        EXPECT_FALSE(services.written.savePassword);
    }
    services.remembered = {};
    CDlgLoginUser empty(services);
    EXPECT_EQ(empty.accountEdit()->text(), QString());
    EXPECT_EQ(empty.accountEdit()->placeholderText(), QStringLiteral("  请输入手机号..."));
    EXPECT_EQ(empty.passwordEdit()->placeholderText(), QStringLiteral("  请输入密码..."));
    EXPECT_FALSE(empty.rememberAccountBox()->isChecked());
}

TEST_F(SignInDialogTest, TheDialogIsHalfTheScreenWideWithThePicturesAspect)
{
    CDlgLoginUser dialog(services);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(dialog.width(), screen.width() / 2);
    EXPECT_EQ(dialog.height(), int(0.5 * 0.64 * screen.width()));
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(dialog.signInButton()->geometry(),
              QRect(411 * dialog.width() / 700, 290 * dialog.height() / 450, 219 * dialog.width() / 700,
                    35 * dialog.height() / 450));
    EXPECT_EQ(dialog.accountEdit()->font().pixelSize(), dialog.width() * 14 / 700);
}

}  // namespace
