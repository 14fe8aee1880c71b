// The account dialogs against the stand-in: what each one sends, what it shows, the SMS countdown.

#include "foundation/UserInfo.h"
#include "platform/Clock.h"
#include "shell/CCDlgLoginRegistrOrg.h"
#include "shell/CCDlgUserInfo.h"
#include "shell/CDlgLoginForgetPWD.h"
#include "shell/CDlgLoginRegisterUser.h"
#include "shell/CDlgToobarChangePWD.h"
#include "shell/LiveShellServices.h"
#include "shell/SmsCodeCountdown.h"
#include "ShellTestHelpers.h"
#include "standin/StandinServer.h"
#include "standin/model/DemoAccounts.h"
#include "uikit/CGdipButton.h"
#include "support/ButtonCaptionLook.h"
#include "support/ScopedResponders.h"
#include "webservice/CWebServiceClient.h"

#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <climits>
#include <QPushButton>
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <memory>

namespace {

using standin::ScriptedAnswer;

// Success without data, enough for requests whose dialog needs nothing back. Code requests and
// checks get answers of their own with a session or account data.
const char kOk[] = R"({"code":0,"msg":"成功"})";

// Each test gets its own server, reached through an environment variable, and its own message
// recorder. gtest builds a new fixture per test, so queued answers and logged requests do not
// carry over, while the environment and theCurrentUser are shared by the process and are reset in
// TearDown().
class AccountDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        // A fatal failure here makes gtest skip the test body, so no dialog runs without a server;
        // TearDown() is still called.
        ASSERT_TRUE(server.start(&error)) << error;
        qputenv("TALVORIUM_SERVICE_URL", QByteArray::fromStdString(server.baseUrl()));
    }
    void TearDown() override
    {
        qunsetenv("TALVORIUM_SERVICE_URL");
        // The current user is global. Without the reset, a uid or mobile number set by one test
        // would show up in the dialogs of the next.
        theCurrentUser = UserInfo();
    }

    // The decoded fields of the last request of the path, by name (without the form's fixed tail).
    std::map<std::string, std::string> fieldsOf(const std::string& path)
    {
        const auto requests = server.requestsFor(path);
        std::map<std::string, std::string> fields;
        // A path that was never asked gives an empty map, so a comparison fails with a readable
        // difference; back() on an empty list would be undefined.
        if (requests.empty())
            return fields;
        for (const auto& field : requests.back().fields) {
            // Leaves out the two fields of the fixed tail. A field sent empty stays in the map as
            // "", so comparing whole maps finds missing and extra fields as well as wrong values.
            if (field.name != "mome" && field.name != "format")
                fields[field.name] = requests.back().text(field.name).value_or("");
        }
        return fields;
    }
    static void type(QDialog& dialog, const char* name, const QString& text)
    {
        auto* edit = dialog.findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_TRUE(edit) << name;
        // setText() replaces the text in one step and emits textChanged() but not textEdited(). A
        // dialog that reacts during typing, as the activation does at the sixth digit, sees the
        // finished text once, and setting the same text again triggers nothing.
        edit->setText(text);
    }
    static QLineEdit* edit(QDialog& dialog, const char* name)
    {
        return dialog.findChild<QLineEdit*>(QString::fromLatin1(name));
    }

    standin::StandinServer server;
    testsupport::ScopedNetworkState online{true};
    // Records the message boxes that dialogs ask for, with text and flags. The company
    // registration reports a missing field and its success this way instead of in the status line.
    testsupport::ScopedMessageResponder messages;
};

TEST_F(AccountDialogsTest, CodeCountdownRunsOnTheProgramClock)
{
    // Time moves just when the test advances this clock, so the seconds shown do not depend on how
    // fast the test runs.
    platform::TestClock clock(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
    CDlgLoginForgetPWD dialog;
    auto* getCode = dialog.findChild<QPushButton*>(QStringLiteral("getCode"));
    ASSERT_TRUE(getCode);
    // The countdown is a child of the button it controls, which is why it is looked up there and
    // not in the dialog.
    auto* countdown = getCode->findChild<SmsCodeCountdown*>();
    ASSERT_TRUE(countdown);

    // A refused request leaves the button as it was.
    server.queueAnswer("/users/getMobileCode", ScriptedAnswer::Json(R"({"code":1,"msg":"发送过于频繁"})"));
    type(dialog, "mobile", QStringLiteral("13800000001"));
    dialog.OnGetCode();
    EXPECT_EQ(dialog.statusText(), QStringLiteral("发送过于频繁"));
    EXPECT_TRUE(getCode->isEnabled());
    EXPECT_EQ(getCode->text(), QStringLiteral("点击获取"));

    server.queueAnswer("/users/getMobileCode", ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{"flag":"S-1"}})"));
    dialog.OnGetCode();
    // advanceMs adds to the steps before it: 0, 1000, 1500, 119000 and 120000 ms in total. At 1500
    // ms 118.5 seconds remain and 119 is shown, so parts of a second round up and the button stays
    // disabled until the full 120 seconds are over.
    struct Step { qint64 advanceMs; const char* text; bool enabled; };
    const Step steps[] = {
        {0, "重新发送(120s)", false},
        {1000, "重新发送(119s)", false},
        {500, "重新发送(119s)", false},
        {117500, "重新发送(1s)", false},
        {1000, "点击获取", true},
    };
    for (const Step& step : steps) {
        clock.advanceMSecs(step.advanceMs);
        // Called by hand instead of waiting for a timer. The text comes from the clock and not
        // from the number of calls: a single tick after 117500 ms goes from 119 to 1.
        countdown->tick();
        EXPECT_EQ(getCode->text(), QString::fromUtf8(step.text)) << step.advanceMs;
        EXPECT_EQ(getCode->isEnabled(), step.enabled) << step.advanceMs;
    }
}

TEST_F(AccountDialogsTest, ForgottenPasswordSendsTheCodeAsTypedWithTheSession)
{
    CDlgLoginForgetPWD dialog;
    struct Case { const char* mobile; const char* password; const char* confirmation; const char* code; const char* status; };
    // Each row breaks one rule and keeps the other fields valid, so the status names exactly that
    // rule. "abc12" has five characters and is refused for its length although its confirmation
    // agrees.
    const Case refusals[] = {
        {"", "abc123", "abc123", "1", " 请输入手机号!"},
        {"12345", "abc123", "abc123", "1", "手机号格式不正确"},
        {"13800000001", "", "", "1", "请输入密码!"},
        {"13800000001", "abc12", "abc12", "1", "密码需由6-16位数字,字母,符号(._!@#$&*-)组成!"},
        {"13800000001", "abc123", "abc124", "1", "密码不一致!"},
        {"13800000001", "abc123", "abc123", "", "请输入验证码!"},
    };
    // One dialog serves all rows, so each row sets all four fields and leaves nothing over from
    // the row before.
    for (const Case& c : refusals) {
        type(dialog, "mobile", QString::fromUtf8(c.mobile));
        type(dialog, "password", QString::fromUtf8(c.password));
        type(dialog, "confirmation", QString::fromUtf8(c.confirmation));
        type(dialog, "code", QString::fromUtf8(c.code));
        dialog.OnReset();
        EXPECT_EQ(dialog.statusText(), QString::fromUtf8(c.status)) << c.status;
    }
    // The refusals above come from the dialog itself; the service must not have been asked.
    EXPECT_TRUE(server.requestsFor("/users/forgetpass").empty());
    type(dialog, "mobile", QString());
    dialog.OnGetCode();
    // This text ends in a full-width mark, the one from OnReset() in an ASCII one. Both begin with
    // a blank, and the comparison is exact.
    EXPECT_EQ(dialog.statusText(), QStringLiteral(" 请输入手机号！"));

    // The flag in the answer is the session. The dialog keeps it and has to send it back as "sid"
    // with the new password.
    server.setAnswer("/users/getMobileCode", ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{"flag":"S-77"}})"));
    type(dialog, "mobile", QStringLiteral("13800000001"));
    dialog.OnGetCode();
    EXPECT_EQ(fieldsOf("/users/getMobileCode"),
              (std::map<std::string, std::string>{{"mobile", "13800000001"}, {"tmpl", "2"}, {"platform", "5"}}));

    // For code -1 the dialog shows its own connection text and not the service's "x".
    server.queueAnswer("/users/forgetpass", ScriptedAnswer::Json(R"({"code":-1,"msg":"x"})"));
    type(dialog, "password", QStringLiteral("abc123"));
    type(dialog, "confirmation", QStringLiteral("abc123"));
    // The leading zero must survive, so the code has to travel as text; read as a number it would
    // arrive as 12345.
    type(dialog, "code", QStringLiteral("012345"));
    dialog.OnReset();
    EXPECT_EQ(dialog.statusText(), QStringLiteral("连接失败:请检查您的网络连接！"));
    EXPECT_EQ(dialog.result(), 0);

    server.queueAnswer("/users/forgetpass", ScriptedAnswer::Json(kOk));
    // The failed attempt left the dialog open with its fields and session, so the same input can
    // be sent again without a new code.
    dialog.OnReset();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(fieldsOf("/users/forgetpass"), (std::map<std::string, std::string>{{"code", "012345"},
                                                                                {"mobile", "13800000001"},
                                                                                {"password", "abc123"},
                                                                                {"sid", "S-77"},
                                                                                {"platform", "5"}}));
}

TEST_F(AccountDialogsTest, RefusedCodeRequestStartsNoWaitAndCancelRejects)
{
    CDlgLoginForgetPWD dialog;
    auto* countdown = dialog.findChild<QPushButton*>(QStringLiteral("getCode"))->findChild<SmsCodeCountdown*>();
    // The refusal carries a flag just as a success does. The code in the answer alone decides
    // whether the wait starts; a dialog that went by the flag would start it here.
    server.setAnswer("/users/getMobileCode",
                     ScriptedAnswer::Json(R"({"code":1,"msg":"发送过于频繁","data":{"flag":"S-99"}})"));
    type(dialog, "mobile", QStringLiteral("13800000001"));
    dialog.OnGetCode();
    EXPECT_EQ(dialog.statusText(), QStringLiteral("发送过于频繁"));
    EXPECT_FALSE(countdown->isRunning());

    CDlgLoginForgetPWD cancelled;
    bool rejected = false;
    // The signal is watched because result() is 0 both for a dialog not yet closed and for a
    // rejected one, so it could not show that the button worked.
    QObject::connect(&cancelled, &QDialog::rejected, [&] { rejected = true; });
    cancelled.findChild<QAbstractButton*>(QStringLiteral("取消"))->click();
    EXPECT_TRUE(rejected);
}

TEST_F(AccountDialogsTest, ActivationFillsTheAccountAtTheSixthDigitAndSendsTheServicesAddress)
{
    CDlgLoginRegisterUser dialog;
    server.setAnswer("/users/getMobileCode", ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{"flag":"S-5"}})"));
    // A lasting answer and not a queued one, because the check is sent twice: at the sixth digit
    // and again by OnActivate().
    server.setAnswer("/users/checkCode", ScriptedAnswer::Json(
        R"({"code":0,"msg":"成功","data":{"orgName":"青禾代账","name":"王芳","email":"wangfang@qinghe.cn"}})"));
    // Typed in blocks; the blanks must be gone from the number in each request.
    type(dialog, "mobile", QStringLiteral("138 0000 0002"));
    dialog.OnGetCode();
    EXPECT_EQ(fieldsOf("/users/getMobileCode"),
              (std::map<std::string, std::string>{{"mobile", "13800000002"}, {"tmpl", "1"}, {"platform", "5"}}));

    type(dialog, "code", QStringLiteral("01234"));
    EXPECT_TRUE(server.requestsFor("/users/checkCode").empty());  // five characters: no check yet
    type(dialog, "code", QStringLiteral("012345"));
    // Exactly one check for the one change to six characters. The size is asserted first, as the
    // fields and the filled edits below depend on that request.
    ASSERT_EQ(server.requestsFor("/users/checkCode").size(), 1u);
    EXPECT_EQ(fieldsOf("/users/checkCode"), (std::map<std::string, std::string>{
        {"mobile", "13800000002"}, {"code", "012345"}, {"sid", "S-5"}, {"platform", "5"}}));
    EXPECT_EQ(edit(dialog, "company")->text(), QStringLiteral("青禾代账"));
    EXPECT_EQ(edit(dialog, "name")->text(), QStringLiteral("王芳"));
    // The company name comes from the service, so the edit is locked once it is filled.
    EXPECT_FALSE(edit(dialog, "company")->isEnabled());

    // The address typed over the service's one is replaced again by the activation's check.
    type(dialog, "email", QStringLiteral("typed@elsewhere.cn"));
    // After the blank is removed the password equals its confirmation and meets the rule. The
    // password change dialog treats the same text differently and refuses it.
    type(dialog, "password", QStringLiteral("abc 123"));  // blanks are removed
    type(dialog, "confirmation", QStringLiteral("abc123"));
    server.setAnswer("/users/register", ScriptedAnswer::Json(kOk));
    dialog.OnActivate();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Neither code nor session is sent here; both went to the service with the check just before.
    EXPECT_EQ(fieldsOf("/users/register"), (std::map<std::string, std::string>{{"mobile", "13800000002"},
                                                                              {"password", "abc123"},
                                                                              {"email", "wangfang@qinghe.cn"},
                                                                              {"platform", "5"}}));
}

TEST_F(AccountDialogsTest, ActivationRefusals)
{
    CDlgLoginRegisterUser dialog;
    // Set before the code is typed, since typing the sixth digit already sends the check.
    server.setAnswer("/users/checkCode", ScriptedAnswer::Json(R"({"code":3,"msg":"验证码错误"})"));
    type(dialog, "mobile", QStringLiteral("13800000002"));
    type(dialog, "code", QStringLiteral("123456"));  // the check at the sixth digit shows the service's text
    EXPECT_EQ(dialog.statusText(), QStringLiteral("验证码错误"));
    // The passwords are still empty, yet the code is what gets refused, so the code is judged
    // before them. The dialog's own text also replaces the service's one from the check.
    dialog.OnActivate();
    EXPECT_EQ(dialog.statusText(), QStringLiteral("请输入有效验证码"));

    // A success without company or address is enough to get past the code, so the password rules
    // below become reachable.
    server.setAnswer("/users/checkCode", ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{"name":"王芳"}})"));
    type(dialog, "password", QStringLiteral("abc12"));
    dialog.OnActivate();
    EXPECT_EQ(dialog.statusText(), QStringLiteral("密码需由6-16位数字,字母,符号(._!@#$&*-)组成!"));
    type(dialog, "password", QStringLiteral("abc123"));
    type(dialog, "confirmation", QStringLiteral("abc124"));
    dialog.OnActivate();
    EXPECT_EQ(dialog.statusText(), QStringLiteral("密码不一致!"));
    EXPECT_TRUE(server.requestsFor("/users/register").empty());
    // Ten digits beginning with 2. The text expected here ends in a mark, unlike the format text
    // of the other two dialogs that request codes.
    type(dialog, "mobile", QStringLiteral("2380000000"));
    dialog.OnGetCode();
    EXPECT_EQ(dialog.statusText(), QStringLiteral("手机号格式不正确!"));
}

TEST_F(AccountDialogsTest, PasswordChangeHoldsOnlyTheNewPasswordToTheRule)
{
    CDlgToobarChangePWD dialog(QStringLiteral("13800000001"));
    EXPECT_EQ(edit(dialog, "account")->text(), QStringLiteral("13800000001"));
    struct Case { const char* oldPassword; const char* newPassword; const char* confirmation; const char* status; };
    // The blank in "abc 123" is kept and breaks the rule. In the fourth row the new password
    // equals the old one and the confirmation differs too; the first is reported, so that check
    // comes before the confirmation.
    const Case refusals[] = {
        {"", "abc123", "abc123", "请输入旧密码!"},
        {"old", "", "", "请输入新密码!"},
        {"old", "abc 123", "abc 123", "新密码需由6-16位数字,字母,符号(._!@#$&*-)组成!"},
        {"abc123", "abc123", "abc999", "新密码不能与旧密码一致!"},
        {"old", "abc123", "abc124", "新密码不一致!"},
    };
    for (const Case& c : refusals) {
        type(dialog, "oldPassword", QString::fromUtf8(c.oldPassword));
        type(dialog, "newPassword", QString::fromUtf8(c.newPassword));
        type(dialog, "confirmation", QString::fromUtf8(c.confirmation));
        dialog.OnChange();
        EXPECT_EQ(dialog.statusText(), QString::fromUtf8(c.status)) << c.status;
    }
    EXPECT_TRUE(server.requestsFor("/users/changepwd").empty());

    server.queueAnswer("/users/changepwd", ScriptedAnswer::Json(R"({"code":2,"msg":"旧密码错误"})"));
    type(dialog, "oldPassword", QStringLiteral("old"));  // made before the rule: still accepted here
    type(dialog, "newPassword", QStringLiteral("abc123"));
    type(dialog, "confirmation", QStringLiteral("abc123"));
    dialog.OnChange();
    EXPECT_EQ(dialog.statusText(), QStringLiteral("旧密码错误"));
    EXPECT_EQ(dialog.result(), 0);
    server.queueAnswer("/users/changepwd", ScriptedAnswer::Json(kOk));
    dialog.OnChange();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The old password goes out as "password" and the new one as "newpass"; swapped names would
    // still look like a complete request.
    EXPECT_EQ(fieldsOf("/users/changepwd"), (std::map<std::string, std::string>{{"mobile", "13800000001"},
                                                                               {"password", "old"},
                                                                               {"newpass", "abc123"},
                                                                               {"platform", "5"}}));
}

TEST_F(AccountDialogsTest, OwnAccountSavesTheAddressWithTheHiddenPayeeData)
{
    // Set before the dialog is built, because it shows the name right after construction.
    theCurrentUser.uid = 42;
    theCurrentUser.name = QStringLiteral("李会计");
    theCurrentUser.email = QStringLiteral("old@daili.cn");
    theCurrentUser.payee = QStringLiteral("李会计");
    theCurrentUser.openingBank = QStringLiteral("工商银行");
    theCurrentUser.accountNo = QStringLiteral("6222000011112222");
    int savedCalls = 0;
    // The callback must run once per successful save and not after a refusal, which the counter
    // shows below.
    CCDlgUserInfo dialog([&] { ++savedCalls; });
    EXPECT_EQ(edit(dialog, "userName")->text(), QStringLiteral("李会计"));
    EXPECT_TRUE(edit(dialog, "userName")->isReadOnly());

    type(dialog, "email", QString());
    dialog.OnSave();
    EXPECT_EQ(dialog.statusText(), QStringLiteral("请完善邮箱信息!"));
    // A blank inside the address is refused, not removed as it is from a mobile number.
    type(dialog, "email", QStringLiteral("li kuaiji@daili.cn"));
    dialog.OnSave();
    EXPECT_EQ(dialog.statusText(), QStringLiteral("邮箱格式不正确!"));
    EXPECT_TRUE(server.requestsFor("/users/updateOneInfo").empty());

    // Capitals, several dots and a longer ending must pass the format check and reach the service
    // unchanged.
    type(dialog, "email", QStringLiteral("Li.Kuaiji@Mail.Daili.info"));
    server.queueAnswer("/users/updateOneInfo", ScriptedAnswer::Json(R"({"code":5,"msg":"保存失败"})"));
    dialog.OnSave();
    EXPECT_EQ(dialog.statusText(), QStringLiteral("保存失败"));
    // The global user changes only after the service accepted the address; otherwise the program
    // would show an address that was never stored.
    EXPECT_EQ(theCurrentUser.email, QStringLiteral("old@daili.cn"));
    EXPECT_EQ(savedCalls, 0);

    server.queueAnswer("/users/updateOneInfo", ScriptedAnswer::Json(kOk));
    dialog.OnSave();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(savedCalls, 1);
    EXPECT_EQ(theCurrentUser.email, QStringLiteral("Li.Kuaiji@Mail.Daili.info"));
    // Payee, bank and account number come from theCurrentUser, as the test types none of them.
    // Unlike the other account requests with several fields, this one has no "platform".
    EXPECT_EQ(fieldsOf("/users/updateOneInfo"), (std::map<std::string, std::string>{
        {"uid", "42"}, {"openingBank", "工商银行"}, {"accountNo", "6222000011112222"},
        {"payee", "李会计"}, {"email", "Li.Kuaiji@Mail.Daili.info"}}));
}

TEST_F(AccountDialogsTest, CompanyRegistrationSendsEveryFieldAndLeavesTheRestToTheService)
{
    CCDlgLoginRegistrOrg dialog;
    dialog.OnRegister();
    // Asserted, because the next two lines read the first entry.
    ASSERT_EQ(messages.requests().size(), 1u);
    EXPECT_EQ(messages.requests()[0].text, QStringLiteral("必填项不能为空!"));
    // The mask keeps the icon part of the flags, so the other bits do not affect the comparison.
    EXPECT_EQ(messages.requests()[0].flags & platform::MsgIconMask, unsigned(platform::MsgIconError));

    type(dialog, "userPhone", QStringLiteral("13800000003 "));
    // Here "data" is the session text itself, not an object with a flag. It comes back as
    // "sessionId" in the registration.
    server.setAnswer("/adminRegiste/getMobileCode", ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":"R-9"})"));
    dialog.OnGetCode();
    EXPECT_EQ(fieldsOf("/adminRegiste/getMobileCode"),
              (std::map<std::string, std::string>{{"userPhone", "13800000003"}}));

    // Company and user name lose the blank inside them, while the address further down keeps its
    // own; the map at the end shows both.
    type(dialog, "orgName", QStringLiteral("青禾 代账"));
    type(dialog, "dutyNo", QString());  // starred, yet left to the service
    type(dialog, "address", QStringLiteral("北京市 海淀区"));
    type(dialog, "orgMobile", QStringLiteral("010-1234"));
    type(dialog, "openingBank", QString());
    type(dialog, "accountNo", QString());
    type(dialog, "userName", QStringLiteral("王 芳"));
    type(dialog, "email", QStringLiteral("wf@qinghe.cn"));
    type(dialog, "mobileCode", QStringLiteral("0123"));
    type(dialog, "passwd", QStringLiteral("12345"));  // short, judged by the service
    // Differs from the password in the last digit. The dialog compares the two itself, although it
    // leaves the password's length to the service.
    type(dialog, "confirmation", QStringLiteral("12346"));
    dialog.OnRegister();
    EXPECT_EQ(dialog.statusText(), QStringLiteral("密码不一致,请重新填写!"));

    type(dialog, "confirmation", QStringLiteral("12345"));
    server.queueAnswer("/adminRegiste/adminRegister", ScriptedAnswer::Json(R"({"code":7,"msg":"税号已注册"})"));
    dialog.OnRegister();
    EXPECT_EQ(dialog.statusText(), QStringLiteral("税号已注册"));
    server.queueAnswer("/adminRegiste/adminRegister", ScriptedAnswer::Json(kOk));
    dialog.OnRegister();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Success is announced in a message box, so it is read as the last recorded text and not from
    // the status line.
    EXPECT_EQ(messages.texts().last(), QStringLiteral("注册成功!"));
    EXPECT_EQ(fieldsOf("/adminRegiste/adminRegister"), (std::map<std::string, std::string>{
        {"orgName", "青禾代账"}, {"dutyNo", ""}, {"address", "北京市 海淀区"}, {"orgMobile", "010-1234"},
        {"openingBank", ""}, {"accountNo", ""}, {"email", "wf@qinghe.cn"}, {"userPhone", "13800000003"},
        {"mobileCode", "0123"}, {"sessionId", "R-9"}, {"userName", "王芳"}, {"passwd", "12345"},
        {"platform", "5"}}));
}

TEST_F(AccountDialogsTest, TheProgramOpensEachAccountDialogByItsName)
{
    theCurrentUser.mobile = QStringLiteral("13800000001");
    LiveShellServices services;
    // Pairs each value with the object name its dialog must carry; the name is how the running
    // dialog is recognised.
    const std::pair<AccountDialog, const char*> dialogs[] = {
        {AccountDialog::ForgottenPassword, "CDlgLoginForgetPWD"},
        {AccountDialog::Activation, "CDlgLoginRegisterUser"},
        {AccountDialog::CompanyRegistration, "CCDlgLoginRegistrOrg"},
        {AccountDialog::OwnAccount, "CCDlgUserInfo"},
        {AccountDialog::ChangePassword, "CDlgToobarChangePWD"},
    };
    for (const auto& [which, className] : dialogs) {
        QString shown;
        QString account;
        // Arranged before the dialog is started, since runAccountDialog() returns only once the
        // dialog is closed. The handler runs while it is open, notes what it shows and rejects it,
        // which ends the call.
        shelltest::WhenModalShows<QDialog>([&](QDialog* dialog) {
            shown = dialog->objectName();
            if (auto* accountEdit = dialog->findChild<QLineEdit*>(QStringLiteral("account")))
                account = accountEdit->text();
            dialog->reject();
        });
        // A rejected dialog must be reported as false.
        EXPECT_FALSE(services.runAccountDialog(which, nullptr));
        EXPECT_EQ(shown, QString::fromLatin1(className));
        // Just this dialog is handed the mobile number of the current user, so the account edit is
        // checked for it alone.
        if (which == AccountDialog::ChangePassword) {
            EXPECT_EQ(account, QStringLiteral("13800000001"));
        }
    }
}

}  // namespace

namespace {

// True when the text shows whole in the edit: it fits the edit's text area.
bool ShowsWhole(const QLineEdit* edit, const QString& text)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    // initFrom() leaves the line width at 0. Without the frame's width the contents rectangle
    // could come out too wide and a cut text would pass.
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    const QRect contents =
        edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).marginsRemoved(edit->textMargins());
    constexpr int kLineEditInnerMargin = 2;  // the edit keeps this much free on each side
    // A contents rectangle 200 px wide leaves 196 px for the text, and a text of exactly that
    // width still counts as whole.
    return edit->fontMetrics().horizontalAdvance(text) <= contents.width() - 2 * kLineEditInnerMargin;
}

// The widest of the texts in the edit's font.
QString Widest(const QLineEdit* edit, const std::vector<std::string>& texts)
{
    QString widest;
    for (const std::string& text : texts) {
        const QString candidate = QString::fromStdString(text);
        // Compares pixels and not characters, because in a proportional font a shorter text can be
        // the wider one. Of equal widths the first wins, and an empty list gives an empty text.
        if (edit->fontMetrics().horizontalAdvance(candidate) > edit->fontMetrics().horizontalAdvance(widest))
            widest = candidate;
    }
    return widest;
}

TEST_F(AccountDialogsTest, TheDemosLongestCompanyNameAddressAndTaxNumberShowWhole)
{
    standin::model::ModelData demo;
    // The demo data is filled straight into a local model, so the names come from the same source
    // as the demo and the test follows when they change.
    standin::model::SeedDemoAccounts(demo);
    standin::model::SeedInactiveDemoUser(demo);
    std::vector<std::string> names, emails, dutyNumbers;
    for (const auto* company : demo.companies.all()) {
        names.push_back(company->orgName);
        dutyNumbers.push_back(company->dutyNo);
    }
    for (const auto* user : demo.users.all())
        emails.push_back(user->email);

    // No save happens here, so the callback is empty. The braces matter: with round brackets the
    // line would declare a function instead of a dialog.
    CCDlgUserInfo own(std::function<void()>{});
    CDlgLoginRegisterUser activation;
    CCDlgLoginRegistrOrg registration;
    const struct
    {
        QDialog* dialog;
        const char* edit;
        const std::vector<std::string>* values;
    } fields[] = {
        {&own, "company", &names},           {&own, "email", &emails},
        {&activation, "company", &names},    {&activation, "email", &emails},
        {&registration, "orgName", &names},  {&registration, "email", &emails},
        {&registration, "dutyNo", &dutyNumbers},
    };
    for (const auto& field : fields) {
        // Shown before measuring, because the layout gives the edits their real width only then.
        field.dialog->show();
        QLineEdit* shown = edit(*field.dialog, field.edit);
        ASSERT_TRUE(shown) << field.edit;
        const QString longest = Widest(shown, *field.values);
        EXPECT_TRUE(ShowsWhole(shown, longest))
            << field.dialog->windowTitle().toStdString() << " " << field.edit << ": " << longest.toStdString() << " is "
            << shown->fontMetrics().horizontalAdvance(longest) << " px in an edit " << shown->width() << " px wide";
    }
}

TEST_F(AccountDialogsTest, AStatusMessageNeitherWidensNorMovesTheDialog)
{
    theCurrentUser.mobile = QStringLiteral("13800000001");
    CDlgToobarChangePWD change(theCurrentUser.mobile);
    CDlgLoginForgetPWD forgotten;
    CCDlgLoginRegistrOrg registration;
    for (QDialog* dialog : std::initializer_list<QDialog*>{&change, &forgotten, &registration})
        dialog->show();
    // Layout requests are posted events. Handling them here makes the sizes noted below the
    // settled ones, so a later difference can come only from the messages.
    QCoreApplication::sendPostedEvents();  // their layouts settle
    const QSize changeSize = change.size();
    const QSize forgottenSize = forgotten.size();
    const QSize registrationSize = registration.size();
    // These refusals are made in the dialogs, so no answers are prepared. The other fields are
    // valid enough to get as far as the long password text.
    type(change, "oldPassword", QStringLiteral("demo-finance"));
    type(change, "newPassword", QStringLiteral("abc"));
    change.OnChange();
    type(forgotten, "mobile", QStringLiteral("13800000001"));
    type(forgotten, "password", QStringLiteral("abc"));
    forgotten.OnReset();
    registration.OnGetCode();
    QCoreApplication::sendPostedEvents();  // what the messages asked of the layouts is done
    EXPECT_EQ(change.statusText(), QStringLiteral("新密码需由6-16位数字,字母,符号(._!@#$&*-)组成!"));
    EXPECT_EQ(change.size(), changeSize);
    EXPECT_EQ(forgotten.statusText(), QStringLiteral("密码需由6-16位数字,字母,符号(._!@#$&*-)组成!"));
    EXPECT_EQ(forgotten.size(), forgottenSize);
    EXPECT_EQ(registration.statusText(), QStringLiteral("手机号格式不正确"));
    EXPECT_EQ(registration.size(), registrationSize);

    // The stars of the required fields stand right beside their edits.
    for (QLabel* star : registration.findChildren<QLabel*>(QStringLiteral("requiredMark"))) {
        QWidget* group = star->parentWidget();
        int nearest = INT_MAX;
        // Considers the edits whose height spans the star's centre, that is, those in its row. An
        // edit from 100 to 300 and a star at 306 give a gap of 6; an edit to the right gives a
        // negative gap, and no edit at all leaves INT_MAX. Both of these fail below.
        for (QLineEdit* field : group->findChildren<QLineEdit*>()) {
            if (field->geometry().top() <= star->geometry().center().y() && star->geometry().center().y() <= field->geometry().bottom())
                nearest = std::min(nearest, star->x() - (field->x() + field->width()));
        }
        EXPECT_GE(nearest, 0);
        EXPECT_LE(nearest, 12) << "a star stands apart from its field";
    }
}

TEST_F(AccountDialogsTest, ASuccessfulCodeRequestClearsTheForgottenPasswordsEarlierFailure)
{
    CDlgLoginForgetPWD dialog;
    type(dialog, "mobile", QStringLiteral("13800000001"));
    // Leaves a failure text in the status line, which the next, successful request has to remove.
    server.queueAnswer("/users/getMobileCode", ScriptedAnswer::Json(R"({"code":1004,"msg":"该手机号未开通账号"})"));
    dialog.OnGetCode();
    EXPECT_EQ(dialog.statusText(), QStringLiteral("该手机号未开通账号"));
    server.queueAnswer("/users/getMobileCode", ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{"flag":"S-1"}})"));
    dialog.OnGetCode();
    EXPECT_EQ(dialog.statusText(), QString());
}

// The code row of every dialog that asks for an SMS code: a refusal keeps the button and shows
// the service's text, a code on its way sends the number, clears that text, and disables the
// button for 120 seconds on the program clock.
TEST_F(AccountDialogsTest, EveryDialogsCodeRowRequestsWaitsAndComesBackAlike)
{
    struct Case {
        const char* dialogName;
        // Builds the dialog inside the loop, after the case's clock exists, so that each dialog
        // starts under its own clock.
        std::function<std::unique_ptr<QDialog>()> make;
        const char* mobileField;
        std::string path;
        const char* success;
        std::map<std::string, std::string> sent;
    };
    const char* kCodeSent = R"({"code":0,"msg":"成功","data":{"flag":"S-1"}})";
    const std::map<std::string, std::string> forgotten{{"mobile", "13800000001"}, {"tmpl", "2"}, {"platform", "5"}};
    const std::map<std::string, std::string> activation{{"mobile", "13800000001"}, {"tmpl", "1"}, {"platform", "5"}};
    const std::vector<Case> cases = {
        {"CDlgLoginForgetPWD", [] { return std::make_unique<CDlgLoginForgetPWD>(); }, "mobile", "/users/getMobileCode", kCodeSent, forgotten},
        {"CDlgLoginRegisterUser", [] { return std::make_unique<CDlgLoginRegisterUser>(); }, "mobile", "/users/getMobileCode", kCodeSent, activation},
        {"CCDlgLoginRegistrOrg", [] { return std::make_unique<CCDlgLoginRegistrOrg>(); }, "userPhone", "/adminRegiste/getMobileCode",
         R"({"code":0,"msg":"成功","data":"R-9"})", {{"userPhone", "13800000001"}}},
    };
    // The cases are held as plain QDialog, which has no statusText(), so the label is read
    // directly. A missing label gives a text that no expectation matches.
    const auto statusOf = [](QDialog& dialog) {
        QLabel* status = dialog.findChild<QLabel*>(QStringLiteral("status"));
        return status ? status->text() : QStringLiteral("(no status line)");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialogName);
        // A new clock for each case, declared before the dialog and therefore destroyed after it.
        platform::TestClock clock(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
        const auto dialog = c.make();
        auto* getCode = dialog->findChild<QPushButton*>(QStringLiteral("getCode"));
        ASSERT_TRUE(getCode);
        auto* countdown = getCode->findChild<SmsCodeCountdown*>();
        ASSERT_TRUE(countdown);
        type(*dialog, c.mobileField, QStringLiteral("13800000001"));

        server.queueAnswer(c.path, ScriptedAnswer::Json(R"({"code":1,"msg":"发送过于频繁"})"));
        // click() goes through the button's connection and does nothing on a disabled button, so
        // the second click below also relies on the refusal having left it enabled.
        getCode->click();
        EXPECT_EQ(statusOf(*dialog), QStringLiteral("发送过于频繁"));
        EXPECT_TRUE(getCode->isEnabled());
        EXPECT_EQ(getCode->text(), QStringLiteral("点击获取"));
        EXPECT_FALSE(countdown->isRunning());

        // Two of the dialogs share a path and the server keeps its log for the whole test, so the
        // new request is counted from here instead of from zero.
        const std::size_t asked = server.requestsFor(c.path).size();
        server.queueAnswer(c.path, ScriptedAnswer::Json(c.success));
        getCode->click();
        EXPECT_EQ(server.requestsFor(c.path).size(), asked + 1);
        EXPECT_EQ(fieldsOf(c.path), c.sent);
        EXPECT_EQ(statusOf(*dialog), QString());
        EXPECT_FALSE(getCode->isEnabled());
        EXPECT_EQ(getCode->text(), QStringLiteral("重新发送(120s)"));
        // 119 seconds leave the last one on the button; the further 1000 ms complete the 120 and
        // must bring back the caption.
        clock.advanceMSecs(119000);
        countdown->tick();
        EXPECT_EQ(getCode->text(), QStringLiteral("重新发送(1s)"));
        EXPECT_FALSE(getCode->isEnabled());
        clock.advanceMSecs(1000);
        countdown->tick();
        EXPECT_TRUE(getCode->isEnabled());
        EXPECT_EQ(getCode->text(), QStringLiteral("点击获取"));
    }
}

}  // namespace

// 取消 of every account dialog is drawn like the working button beside it (确定, 激活, 注册): a
// face as bright and as coloured, a caption as high and as clear, not the washed-out look of a
// disabled button.
TEST_F(AccountDialogsTest, CancelLooksLikeTheWorkingButtonBesideIt)
{
    CCDlgUserInfo own(std::function<void()>{});
    CDlgToobarChangePWD password(QStringLiteral("13800000001"));
    CDlgLoginForgetPWD forgotten;
    CDlgLoginRegisterUser activation;
    CCDlgLoginRegistrOrg registration;
    // Buttons are found by object name, which is their Chinese caption, so each dialog is listed
    // with the caption of its own confirming button.
    const std::pair<QDialog*, QString> dialogs[] = {
        {&own, QStringLiteral("确定")},          {&password, QStringLiteral("确定")},
        {&forgotten, QStringLiteral("确定")},    {&activation, QStringLiteral("激活")},
        {&registration, QStringLiteral("注册")},
    };
    for (const auto& [dialog, confirmText] : dialogs) {
        dialog->show();
        // The look is measured from the drawn buttons, so the window has to be exposed and its
        // pending events handled first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        QCoreApplication::processEvents();
        auto* cancel = dialog->findChild<CGdipButton*>(QStringLiteral("取消"));
        auto* confirm = dialog->findChild<CGdipButton*>(confirmText);
        ASSERT_TRUE(cancel && confirm) << dialog->windowTitle().toStdString();
        // Both must be enabled, otherwise two equally greyed buttons could match each other and
        // pass.
        ASSERT_TRUE(cancel->isEnabled() && confirm->isEnabled()) << dialog->windowTitle().toStdString();
        EXPECT_TRUE(testsupport::LooksLikeItsWorkingNeighbour(testsupport::MeasureButtonCaption(*cancel),
                                                              testsupport::MeasureButtonCaption(*confirm)))
            << dialog->windowTitle().toStdString() << ": 取消 beside " << confirmText.toStdString();
        // Hidden again so that the next dialog is shown and measured without this one on the
        // screen.
        dialog->hide();
    }
}
