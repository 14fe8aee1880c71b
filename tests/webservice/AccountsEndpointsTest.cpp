/*
 * Drives the global theWebClient against a server whose answers are scripted per path, and checks
 * both directions of each call. On the way out it compares the names, values and order of the form
 * fields; on the way back it checks the return code, the caller's output arguments and the shared
 * state in theConfig and theCurrentUser. An answer has to be set before the call that is to
 * receive it, and lastRequest() then shows what was sent. Because the shared state outlives a
 * single call, the fixture empties the stored login keys and the tests that may touch
 * theCurrentUser reset it themselves.
 */
#include "EndpointRequestCheck.h"
#include "WebServiceFixture.h"

#include "foundation/UserInfo.h"

using endpointcheck::ExpectBodies;
using endpointcheck::FieldOrder;
using standin::ScriptedAnswer;

namespace {

// Holds three cases for the user's texts: email is null, payee is empty and department is missing.
// The token contains a slash and a plus to show that both arrive unchanged.
const char* kSignedIn = R"({"code":0,"msg":"成功","data":{"accessToken":"tok/1+","organization":{"parentId":3},
    "user":{"uid":42,"name":"王芳","mobile":"13800000001","orgId":7,"depId":9,"userRole":"财务权限",
    "createTime":"2026-01-02","email":null,"payee":"","loginKey":"K-new"}}})";

}  // namespace

class AccountsEndpoints : public WebServiceFixture {
protected:
    void SetUp() override
    {
        WebServiceFixture::SetUp();
        // Cleared after the base set-up, so that tests can rely on exact entry counts and
        // positions.
        theConfig.m_LoginInfo.vecLoginKey.clear();
    }
};

TEST_F(AccountsEndpoints, LoginFillsTheUserSetsTheTokenAndStoresTheKeyUnderTheAnswersNumber)
{
    // The first entry has the number as the answer writes it, the other two have it as typed, with
    // blanks. The key to send is looked up by the typed number, but the new key is stored by the
    // answer's number. So "typed-b" goes out, "K-new" replaces "old1", and the list stays at three
    // entries.
    theConfig.m_LoginInfo.vecLoginKey = {{"13800000001", "old1", 1}, {"138 0000 0001", "typed-a", 1},
                                         {"138 0000 0001", "typed-b", 1}};
    server.setAnswer("/users/login", ScriptedAnswer::Json(kSignedIn));
    UserInfo user;
    // Filled in beforehand so that the checks below can tell a field that was kept from one that
    // was overwritten.
    user.email = QStringLiteral("kept@example.com");
    user.payee = QStringLiteral("old payee");
    user.department = QStringLiteral("财务部");
    QString msg;
    EXPECT_EQ(theWebClient.Login("138 0000 0001", "pa&ss", "5", &user, &msg), 0);

    const auto request = server.lastRequest();
    ASSERT_TRUE(request);
    // The caller supplies the first four fields; mome and format are added by the client and come
    // last.
    EXPECT_EQ(FieldOrder(*request), (std::vector<std::string>{"mobile", "password", "key", "platform", "mome", "format"}));
    EXPECT_EQ(request->text("key").value_or(""), "typed-b");  // the later of two equal entries
    // The ampersand separates fields in the body, so this value survives only if it is encoded.
    EXPECT_EQ(request->text("password").value_or(""), "pa&ss");
    EXPECT_EQ(request->text("platform").value_or(""), "5");

    EXPECT_EQ(msg, QStringLiteral("成功"));
    EXPECT_EQ(user.uid, 42);
    EXPECT_EQ(user.name, QStringLiteral("王芳"));
    EXPECT_EQ(user.orgId, 7);
    EXPECT_EQ(user.parentId, 3);
    EXPECT_EQ(user.depId, 9);
    EXPECT_EQ(user.userRole, QStringLiteral("财务权限"));
    EXPECT_EQ(user.email, QStringLiteral("kept@example.com"));  // null keeps the caller's value
    EXPECT_EQ(user.payee, QString());                           // an empty text overwrites
    EXPECT_EQ(user.department, QStringLiteral("财务部"));
    // The client puts "agent#" in front of the token it was given.
    EXPECT_EQ(theConfig.m_strAccessToken, QStringLiteral("agent#tok/1+"));

    const auto& keys = theConfig.m_LoginInfo.vecLoginKey;
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].Key, QStringLiteral("K-new"));  // filed under the answer's number
    EXPECT_EQ(keys[1].Key, QStringLiteral("typed-a"));
}

TEST_F(AccountsEndpoints, LoginWithoutAnEntrySendsAnEmptyKeyAndAppendsOne)
{
    server.setAnswer("/users/login", ScriptedAnswer::Json(kSignedIn));
    UserInfo user;
    // The message argument may be null.
    EXPECT_EQ(theWebClient.Login("13800000001", "pw", "5", &user, nullptr), 0);
    // Searches the raw body, because text() with a default of "" could not tell an empty field
    // from a missing one.
    EXPECT_NE(server.lastRequest()->body.find("&key=&platform="), std::string::npos);
    ASSERT_EQ(theConfig.m_LoginInfo.vecLoginKey.size(), 1u);
    EXPECT_EQ(theConfig.m_LoginInfo.vecLoginKey[0].Mobile, QStringLiteral("13800000001"));
    EXPECT_EQ(theConfig.m_LoginInfo.vecLoginKey[0].Key, QStringLiteral("K-new"));

    // A later success without a token keeps the one there is.
    server.setAnswer("/users/login", ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{"user":{"mobile":"1"}}})"));
    EXPECT_EQ(theWebClient.Login("1", "pw", "5", &user, nullptr), 0);
    EXPECT_EQ(theConfig.m_strAccessToken, QStringLiteral("agent#tok/1+"));
}

TEST_F(AccountsEndpoints, FailedLoginChangesNothingButTheMessage)
{
    // Token, key and name get recognisable values first, so that any write by one of the three
    // failing logins shows at the end.
    theConfig.m_strAccessToken = QStringLiteral("agent#before");
    theConfig.m_LoginInfo.vecLoginKey = {{"13800000001", "old", 1}};
    UserInfo user;
    user.name = QStringLiteral("unchanged");
    QString msg;
    server.setAnswer("/users/login",
                     ScriptedAnswer::Json(R"({"code":1001,"msg":"密码错误/请重试","data":{"accessToken":"x","user":{"uid":1,"mobile":"13800000001","loginKey":"bad"}}})"));
    // The answer carries a token, a user and a login key in spite of its error code, and none of
    // them may be taken over.
    EXPECT_EQ(theWebClient.Login("13800000001", "wrong", "5", &user, &msg), 1001);
    // Login replaces the slash in the server's message with a dash.
    EXPECT_EQ(msg, QStringLiteral("密码错误-请重试"));

    // Code 0 without "成功" is a failure too; an answer that is not JSON leaves the message alone.
    server.setAnswer("/users/login", ScriptedAnswer::Json(R"({"code":0,"msg":"ok","data":{"accessToken":"x"}})"));
    // The server's code is returned as it came. This failure therefore shows not in the 0 but in
    // the untouched state checked below.
    EXPECT_EQ(theWebClient.Login("13800000001", "wrong", "5", &user, &msg), 0);
    server.setAnswer("/users/login", ScriptedAnswer::Raw("<html>"));
    msg = QStringLiteral("before");
    // An answer that cannot be read as JSON gives -1 in place of a server code.
    EXPECT_EQ(theWebClient.Login("13800000001", "wrong", "5", &user, &msg), -1);
    EXPECT_EQ(msg, QStringLiteral("before"));

    EXPECT_EQ(theConfig.m_strAccessToken, QStringLiteral("agent#before"));
    ASSERT_EQ(theConfig.m_LoginInfo.vecLoginKey.size(), 1u);
    EXPECT_EQ(theConfig.m_LoginInfo.vecLoginKey[0].Key, QStringLiteral("old"));
    EXPECT_EQ(user.name, QStringLiteral("unchanged"));
    EXPECT_EQ(user.uid, 0);
}

TEST_F(AccountsEndpoints, LogoutResults)
{
    server.setAnswer("/users/logout", ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})"));
    // Logout has results of its own: 1 for success, 0 for a refusal and -1 for an unreadable
    // answer. The server's -5 below is therefore not passed on but becomes 0.
    EXPECT_EQ(theWebClient.Logout(42), 1);
    EXPECT_EQ(FieldOrder(*server.lastRequest()), (std::vector<std::string>{"uid", "mome", "format"}));
    EXPECT_EQ(server.lastRequest()->text("uid").value_or(""), "42");

    server.setAnswer("/users/logout", ScriptedAnswer::Json(R"({"code":-5,"msg":"失败"})"));
    EXPECT_EQ(theWebClient.Logout(42), 0);
    server.setAnswer("/users/logout", ScriptedAnswer::Raw(""));
    EXPECT_EQ(theWebClient.Logout(42), -1);
    {
        testsupport::ScopedNetworkState offline{false};
        // Off line counts as 0, like a refusal, and not as the -1 of an unreadable answer.
        EXPECT_EQ(theWebClient.Logout(42), 0);
    }
}

TEST_F(AccountsEndpoints, AccountRequestsSendTheirFieldsInOrder)
{
    QString msg;
    QString flag;
    QString orgName;
    QString name;
    QString email;
    QString sessionId;
    // Each entry gives the path, the call and the fields that call must send, in this order. Codes
    // are passed as text, since "0042" as a number would become 42.
    ExpectBodies(server, {
        {"/users/changepwd", [&] { return theWebClient.ChangePwd("138", "old", "new", "5", &msg); },
         {{"mobile", "138"}, {"password", "old"}, {"newpass", "new"}, {"platform", "5"}}},
        {"/users/getMobileCode", [&] { return theWebClient.GetMobileCode("138", "2", "5", &flag, &msg); },
         {{"mobile", "138"}, {"tmpl", "2"}, {"platform", "5"}}},
        {"/users/checkCode",
         [&] { return theWebClient.CheckCode("138", "0042", "F1", "5", &orgName, &name, &email, &msg); },
         {{"mobile", "138"}, {"code", "0042"}, {"sid", "F1"}, {"platform", "5"}}},
        {"/users/register", [&] { return theWebClient.RegisterUser("138", "pw", "a@b", "5", &msg); },
         {{"mobile", "138"}, {"password", "pw"}, {"email", "a@b"}, {"platform", "5"}}},
        {"/users/forgetpass", [&] { return theWebClient.ForgetPass("007", "138", "pw", "F1", "5"); },
         {{"code", "007"}, {"mobile", "138"}, {"password", "pw"}, {"sid", "F1"}, {"platform", "5"}}},  // leading zeros arrive
        {"/users/updateOneInfo", [&] { return theWebClient.UpdateOneInfo("42", "银行", "6222", "收款人", "a@b", &msg); },
         {{"uid", "42"}, {"openingBank", "银行"}, {"accountNo", "6222"}, {"payee", "收款人"}, {"email", "a@b"}}},
        {"/adminRegiste/getMobileCode", [&] { return theWebClient.GetRegisterMobileCode("139", &sessionId, &msg); },
         {{"userPhone", "139"}}},
    });
    // The session id given to ForgetPass must not stay behind in the client for later requests.
    EXPECT_EQ(theWebClient.SessionId(), std::string());
    // A successful UpdateOneInfo writes to theCurrentUser, so it is reset for the tests that
    // follow.
    theCurrentUser = UserInfo{};
}

TEST_F(AccountsEndpoints, AccountAnswersAreReadOnSuccessOnly)
{
    // One answer serves three paths, as each call picks out only the fields it needs:
    // GetMobileCode the flag, CheckCode the names and the email.
    for (const char* path : {"/users/getMobileCode", "/users/checkCode", "/users/updateOneInfo"})
        server.setAnswer(path, ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{"flag":"F1","name":"张",
            "orgName":"青禾","email":null}})"));
    QString msg;
    QString flag;
    QString orgName;
    QString name;
    QString email = "kept";
    EXPECT_EQ(theWebClient.GetMobileCode("138", "2", "5", &flag, &msg), 0);
    EXPECT_EQ(flag, QStringLiteral("F1"));
    EXPECT_EQ(theWebClient.CheckCode("138", "0042", "F1", "5", &orgName, &name, &email, &msg), 0);
    EXPECT_EQ(orgName, QStringLiteral("青禾"));
    EXPECT_EQ(name, QStringLiteral("张"));
    EXPECT_EQ(email, QStringLiteral("kept"));  // null is not written

    theCurrentUser = UserInfo{};
    EXPECT_EQ(theWebClient.UpdateOneInfo("42", "银行", "6222", "收款人", "a@b", &msg), 0);
    // The answer contains no bank or payee, so these values come from the arguments of the call
    // once the server has agreed.
    EXPECT_EQ(theCurrentUser.openingBank, QStringLiteral("银行"));
    EXPECT_EQ(theCurrentUser.payee, QStringLiteral("收款人"));
    server.setAnswer("/users/updateOneInfo", ScriptedAnswer::Json(R"({"code":9,"msg":"a/b"})"));
    // The refused call passes a different bank, which must not reach theCurrentUser.
    EXPECT_EQ(theWebClient.UpdateOneInfo("42", "别的", "", "", "", &msg), 9);
    // The slash stays here, whereas Login turns it into a dash.
    EXPECT_EQ(msg, QStringLiteral("a/b"));  // plain, only on failure
    EXPECT_EQ(theCurrentUser.openingBank, QStringLiteral("银行"));
    theCurrentUser = UserInfo{};

    // Here data is the session id itself, not an object with fields.
    server.setAnswer("/adminRegiste/getMobileCode", ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":"S-9"})"));
    QString sessionId;
    EXPECT_EQ(theWebClient.GetRegisterMobileCode("139", &sessionId, &msg), 0);
    EXPECT_EQ(sessionId, QStringLiteral("S-9"));

    // Off line every one of them answers -100 with the off-line message.
    testsupport::ScopedNetworkState offline{false};
    // Differs from Logout, which answers 0 when off line.
    EXPECT_EQ(theWebClient.ChangePwd("138", "old", "new", "5", &msg), -100);
    EXPECT_EQ(msg, QStringLiteral("网络异常,请检查当前网络！"));
}
