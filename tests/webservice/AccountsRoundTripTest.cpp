// The account, company and user requests against the stand-in's own data: what one request
// stores, the next reads back; tokens and roles are checked by the service side too.
#include "WebServiceFixture.h"

#include "standin/model/DemoAccounts.h"

namespace {

// These numbers belong to accounts that SeedDemoAccounts() creates; SignIn() with any of them
// fails unless the fixture has seeded the model.
const QString kAdmin = QStringLiteral("13900000001");
const QString kFinance = QStringLiteral("13900000002");
const QString kStaff = QStringLiteral("13900000003");

}  // namespace

class AccountsRoundTrip : public WebServiceFixture {
protected:
    void SetUp() override
    {
        WebServiceFixture::SetUp();
        // Every test starts from the same accounts, so changes such as a new password or a deleted
        // user do not carry over.
        server.context().model.write([](standin::model::ModelData& data) { standin::model::SeedDemoAccounts(data); });
        // With the list empty, the first sign-in of a test appends its key at position 0.
        theConfig.m_LoginInfo.vecLoginKey.clear();
    }

    // Besides returning the user, a sign-in leaves the token and the login key in theConfig, where
    // later requests find them. A failure is recorded but does not stop the test, and the caller
    // then gets a user that was not filled in.
    UserInfo SignIn(const QString& mobile, const char* password)
    {
        UserInfo user;
        QString msg;
        EXPECT_EQ(theWebClient.Login(mobile, QString::fromUtf8(password), "5", &user, &msg), 0) << msg.toStdString();
        return user;
    }
};

TEST_F(AccountsRoundTrip, SignInHandsOutATokenAndKeyThatLaterRequestsCarry)
{
    const UserInfo admin = SignIn(kAdmin, "demo-admin");
    EXPECT_EQ(admin.userRole, QStringLiteral("超级管理员权限"));
    EXPECT_TRUE(theConfig.m_strAccessToken.startsWith("agent#"));
    ASSERT_EQ(theConfig.m_LoginInfo.vecLoginKey.size(), 1u);
    // Copied before the second sign-in, which may store another key in the same entry.
    const QString firstKey = theConfig.m_LoginInfo.vecLoginKey[0].Key;

    SignIn(kAdmin, "demo-admin");
    // The key handed out by the first sign-in has to come back with the second.
    EXPECT_EQ(server.lastRequest()->text("key").value_or(""), firstKey.toStdString());

    QString msg;
    UserInfo untouched;
    const QString token = theConfig.m_strAccessToken;
    // A wrong password gives a message but leaves the token of the earlier sign-in in place, so
    // the admin stays signed in for the next steps.
    EXPECT_NE(theWebClient.Login(kAdmin, "wrong", "5", &untouched, &msg), 0);
    EXPECT_FALSE(msg.isEmpty());
    EXPECT_EQ(theConfig.m_strAccessToken, token);

    EXPECT_EQ(theWebClient.Logout(admin.uid), 1);
    // The token ended with the sign-out: the service now refuses it.
    std::vector<CompanyInfo> companies;
    EXPECT_EQ(theWebClient.GetOrgs(admin.uid, "", companies, &msg), -90017);
}

TEST_F(AccountsRoundTrip, RequestsWithoutAKnownTokenAreRefusedButSignUpPathsAreOpen)
{
    std::vector<CompanyInfo> companies;
    QString msg;
    // No one has signed in yet, so the number 1001 alone does not open anything. A missing and an
    // invented token are refused with the same code, -90017.
    EXPECT_EQ(theWebClient.GetOrgs(1001, "", companies, &msg), -90017);
    theConfig.m_strAccessToken = QStringLiteral("agent#made-up");
    // This call returns only a list, so the refusal shows as an empty one.
    EXPECT_TRUE(theWebClient.SelOrgSetups(100, 1001).empty());
    EXPECT_EQ(theWebClient.DeleteUser(1003), -90017);
    QString flag;
    // Asking for a code works even with the invented token still set, since someone signing up
    // cannot have a valid one.
    EXPECT_EQ(theWebClient.GetMobileCode(kStaff, "2", "5", &flag, &msg), 0);
    EXPECT_FALSE(flag.isEmpty());
}

TEST_F(AccountsRoundTrip, PasswordResetWithALeadingZeroCodeAndItsOwnCookie)
{
    QString flag;
    QString msg;
    // The flag is needed as the session id in the next call, so the test cannot go on without it.
    ASSERT_EQ(theWebClient.GetMobileCode(kStaff, "2", "5", &flag, &msg), 0);
    EXPECT_EQ(theWebClient.ForgetPass("012345", kStaff, "new-pass", flag, "5"), 0);
    // ForgetPass sends the session id as a cookie too, for this one request.
    EXPECT_EQ(server.lastRequest()->header("cookie").value_or(""), "sid=" + flag.toStdString());
    EXPECT_EQ(server.lastRequest()->text("code").value_or(""), "012345");

    // Signing in with the new password proves that the reset was stored, and this request must no
    // longer carry the cookie.
    SignIn(kStaff, "new-pass");
    EXPECT_FALSE(server.lastRequest()->header("cookie").has_value());

    // A reset whose answer is no JSON still drops the cookie afterwards.
    server.setAnswer("/users/forgetpass", standin::ScriptedAnswer::Raw("oops"));
    EXPECT_EQ(theWebClient.ForgetPass("1", kStaff, "x", "sid-2", "5"), -1);
    // Puts the service's own data back in charge after the scripted answer.
    server.clearAnswers();
    // Its result hardly matters here; it provides a following request whose headers can be
    // examined.
    EXPECT_EQ(theWebClient.Logout(0), 0);
    EXPECT_FALSE(server.lastRequest()->header("cookie").has_value());
}

TEST_F(AccountsRoundTrip, CompaniesAndUsersKeepWhatTheyWereGiven)
{
    const UserInfo admin = SignIn(kAdmin, "demo-admin");
    std::vector<CompanyInfo> companies;
    QString msg;
    ASSERT_EQ(theWebClient.GetOrgs(admin.uid, "", companies, &msg), 0);
    EXPECT_EQ(companies.size(), 4u);  // the agency and its three clients

    CompanyInfo added;
    // The quotation mark and the backslash must survive encoding on the way out and JSON on the
    // way back.
    added.orgName = QStringLiteral(R"(新"公司\一)");
    added.dutyNo = QStringLiteral("91330100NEW0000001");
    std::vector<CompanyInfo> refused;
    std::vector<QString> reasons;
    // The same company is sent twice in one call. The first is added and the second refused, yet
    // the result is 0, so refusals have to be read from the lists.
    EXPECT_EQ(theWebClient.AddOrg(admin.uid, {added, added}, &refused, &reasons, &msg), 0);
    ASSERT_EQ(reasons.size(), 1u);  // the second has a taxpayer id that now exists
    ASSERT_EQ(theWebClient.GetOrgs(admin.uid, QStringLiteral("新"), companies, &msg), 0);
    ASSERT_EQ(companies.size(), 1u);
    EXPECT_EQ(companies[0].orgName, added.orgName);

    // Copied from the service's answer, so it carries the orgId that the new company received.
    CompanyInfo changed = companies[0];
    changed.address = QStringLiteral("杭州");
    EXPECT_EQ(theWebClient.UpdateOrg(admin.uid, changed, &msg), 0);
    ASSERT_EQ(theWebClient.GetOrgs(admin.uid, QStringLiteral("新"), companies, &msg), 0);
    EXPECT_EQ(companies[0].address, QStringLiteral("杭州"));

    UserInfo user;
    user.orgId = changed.orgId;
    user.name = QStringLiteral("新员工");
    user.mobile = QStringLiteral("13700000009");
    user.userRole = QStringLiteral("财务权限");
    user.department = QStringLiteral("财务部");
    user.quota = {{"交通费", "300"}};
    AddUserResult result;
    ASSERT_EQ(theWebClient.AddUser({user}, &result, &msg), 0) << msg.toStdString();
    ASSERT_EQ(result.users.size(), 1u);
    EXPECT_GT(result.users[0].uid, 0);

    std::vector<UserInfo> users;
    ASSERT_EQ(theWebClient.GetUsers(QString::number(changed.orgId) + ",", 1, 500, "", "", users), 0);
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].name, user.name);
    ASSERT_EQ(users[0].quota.size(), 1u);
    EXPECT_EQ(users[0].quota[0].value, QStringLiteral("300"));
    // The department was never created by a call of its own; it appears because the new user was
    // added with it.
    const auto departments = theWebClient.GetDepartments(changed.orgId);
    ASSERT_EQ(departments.size(), 1u);
    EXPECT_EQ(departments[0].department, QStringLiteral("财务部"));

    UserInfo saved;
    users[0].email = QStringLiteral("x@y");
    EXPECT_EQ(theWebClient.UpdateUser(users[0], &saved, &msg), 0);
    EXPECT_EQ(saved.email, QStringLiteral("x@y"));

    EXPECT_EQ(theWebClient.AssignOrg(QString::number(users[0].uid), QString::number(changed.orgId) + ",", "", &msg), 0);
    ASSERT_EQ(theWebClient.GetOrgs(admin.uid, QStringLiteral("新"), companies, &msg), 0);
    bool bound = false;
    // Looks through all operators of the company, so the position of the newly assigned user does
    // not matter.
    for (const IntTextPair& op : companies[0].operators) bound |= op.number == users[0].uid;
    EXPECT_TRUE(bound);

    EXPECT_EQ(theWebClient.DeleteUser(users[0].uid), 0);
    // Emptied first, so that anything in the list afterwards comes from this call.
    users.clear();
    ASSERT_EQ(theWebClient.GetUsers(QString::number(changed.orgId) + ",", 1, 500, "", "", users), 0);
    EXPECT_TRUE(users.empty());
}

TEST_F(AccountsRoundTrip, AdministrationPathsFollowTheRoleOfTheSignedInUser)
{
    const UserInfo finance = SignIn(kFinance, "demo-finance");
    QString msg;
    UserInfo user;
    user.orgId = 101;
    user.name = "x";
    user.mobile = "13700000010";
    user.userRole = "员工权限";
    AddUserResult result;
    // The token is valid here and the role is what falls short, hence 403 and not the -90017 of an
    // unknown token.
    EXPECT_EQ(theWebClient.AddUser({user}, &result, &msg), 403);           // only the super administrator adds users
    EXPECT_EQ(theWebClient.DeleteOrg(finance.uid, 101, &msg), 403);        // or deletes companies
    EXPECT_EQ(theWebClient.DeleteUser(1001), 403);                         // nobody deletes a super administrator
    // There is no code to read from this call, so its refusal appears as an empty list.
    EXPECT_TRUE(theWebClient.GetDepartments(103).empty());

    // The new sign-in replaces the token in theConfig, so the requests below are judged by the
    // staff role.
    SignIn(kStaff, "demo-staff");
    EXPECT_EQ(theWebClient.DeleteUser(1005), 403);
    EXPECT_EQ(theWebClient.AssignOrg("1003", "101,", "", &msg), 403);
    EXPECT_EQ(theWebClient.DelOrgSetups(1003, 101, 301, &msg), 403);
}

TEST_F(AccountsRoundTrip, CompanySignUpCreatesAnAgencyWhoseAdministratorCanSignIn)
{
    QString sessionId;
    QString msg;
    ASSERT_EQ(theWebClient.GetRegisterMobileCode("13600000001", &sessionId, &msg), 0);
    // A wrong code is refused with 1005. The test then asks for a new session id before it tries
    // again with the code the service accepts.
    EXPECT_EQ(theWebClient.AdminRegister("新代理", "9133", "地址", "0571", "银行", "6222", "a@b", "13600000001", "000000",
                                         sessionId, "管理员", "pw", &msg),
              1005);
    ASSERT_EQ(theWebClient.GetRegisterMobileCode("13600000001", &sessionId, &msg), 0);
    EXPECT_EQ(theWebClient.AdminRegister("新代理", "9133", "地址", "0571", "银行", "6222", "a@b", "13600000001", "012345",
                                         sessionId, "管理员", "pw", &msg),
              0);
    const auto request = server.lastRequest();
    std::vector<std::string> names;
    for (const auto& field : request->fields) names.push_back(field.name);
    // Platform, mome and format are not among the arguments of AdminRegister; the client adds them
    // after the caller's fields.
    EXPECT_EQ(names, (std::vector<std::string>{"orgName", "dutyNo", "address", "orgMobile", "openingBank", "accountNo",
                                               "email", "userPhone", "mobileCode", "sessionId", "userName", "passwd",
                                               "platform", "mome", "format"}));
    EXPECT_EQ(request->text("platform").value_or(""), "5");
    // The phone number and password from the sign-up work for signing in, and the account created
    // has the highest role.
    EXPECT_EQ(SignIn("13600000001", "pw").userRole, QStringLiteral("超级管理员权限"));
}
