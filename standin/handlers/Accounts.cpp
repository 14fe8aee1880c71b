// Sign-in, sign-out, passwords, SMS codes and the sign-up of users and of companies.
#include "standin/HandlerFamily.h"
#include "standin/ServiceGate.h"
#include "standin/model/Roles.h"
#include "standin/model/ServiceModel.h"
#include "standin/model/UserJson.h"

namespace standin {

namespace {

using model::ModelData;
using model::User;

// A challenge is opened and later met under the same one of these values, so both ends of a flow
// must use the same constant. MobileCode accepts the numeric ones from the client; kCompanySignUp
// is set only by RegisterMobileCode and AdminRegister.
const std::string kSignUpTmpl = "1";
const std::string kResetTmpl = "2";
const std::string kCompanySignUp = "admin";
const std::string kDeletionTmpl = "6";

// What a code of that kind confirms, as the log names it.
std::string SmsPurpose(const std::string& tmpl)
{
    if (tmpl == kSignUpTmpl) return "员工账号激活";
    if (tmpl == kResetTmpl) return "忘记密码";
    if (tmpl == kCompanySignUp) return "企业账号注册";
    if (tmpl == kDeletionTmpl) return "删除发票";
    return "短信模板 " + tmpl;
}

// Checks the password and issues both session secrets, the access token and the login key, inside
// one changeSessions call, so they are made against the same user record that was checked.
Reply Login(const RecordedRequest& request, ServiceContext& context)
{
    const std::string mobile = FieldText(request, "mobile");
    const std::string password = FieldText(request, "password");
    // Only the sessions change, which are not kept: a sign-in is answered whatever the disk holds.
    return context.model.changeSessions([&](const ModelData& data, model::Sessions& sessions) {
        const User* user = data.users.findByMobile(mobile);
        // An empty stored password marks an account that Register has not activated yet; without
        // that test an empty password field would match it. All three cases share one answer, so
        // the client cannot tell an unknown number from a wrong password.
        if (!user || user->password.empty() || user->password != password)
            return Failure(1001, "用户名或密码错误");
        // The company may be missing; the answer then carries parentId 0 and an empty name, while
        // orgId still comes from the user.
        const model::Company* organization = data.companies.find(user->orgId);
        QJsonObject userObject = model::UserObject(*user);
        // The sign-in answer differs from the usual user object: it leaves out the quota and adds
        // the payment details and the login key.
        userObject.remove("quota");
        userObject.insert("payee", Q(user->payee));
        userObject.insert("accountNo", Q(user->accountNo));
        userObject.insert("openingBank", Q(user->openingBank));
        userObject.insert("loginKey", Q(sessions.issueLoginKey(user->mobile)));
        QJsonObject organizationObject{{"orgId", user->orgId},
                                       {"parentId", organization ? organization->parentId : 0},
                                       {"orgName", organization ? Q(organization->orgName) : QString()}};
        return Success(QJsonObject{{"accessToken", Q(sessions.issueToken(user->uid))},
                                   {"organization", organizationObject},
                                   {"user", userObject}});
    });
}

Reply Logout(const RecordedRequest& request, ServiceContext& context)
{
    // The gate yields either a ready refusal or the signed-in user. The user is held by value in
    // the variant, so "me" is a snapshot that lives as long as "gate" does.
    auto gate = SignedInUser(request, context);
    if (auto* refusal = std::get_if<Reply>(&gate)) return *refusal;
    const User& me = std::get<User>(gate);
    // The uid sent must be the caller's own, so nobody can sign out another user.
    if (FieldInt(request, "uid") != me.uid) return NotAllowed();
    context.model.changeSessions([&](const ModelData&, model::Sessions& sessions) { sessions.signOut(me.uid); });
    return Success();
}

Reply ChangePassword(const RecordedRequest& request, ServiceContext& context)
{
    auto gate = SignedInUser(request, context);
    if (auto* refusal = std::get_if<Reply>(&gate)) return *refusal;
    const User& me = std::get<User>(gate);
    const std::string newPassword = FieldText(request, "newpass");
    if (FieldText(request, "mobile") != me.mobile) return NotAllowed();
    if (newPassword.empty()) return Failure(1002, "新密码不能为空");
    return context.model.write([&](ModelData& data) {
        // The user is looked up again because "me" was copied before the write began: the record
        // may be gone or its password changed since. The old password is therefore compared with
        // the stored one, and the change goes into the model, not into the copy.
        User* user = data.users.find(me.uid);
        if (!user || user->password != FieldText(request, "password")) return Failure(1001, "原密码错误");
        user->password = newPassword;
        return Success();
    });
}

// Opens a challenge for a number that already has a user and sends its code. The answer's flag is
// the challenge's id, which CheckCode and ForgetPass expect back as "sid". Sign-up and reset need
// no session, since those users cannot sign in yet or any more.
Reply MobileCode(const RecordedRequest& request, ServiceContext& context)
{
    const std::string mobile = FieldText(request, "mobile");
    const std::string tmpl = FieldText(request, "tmpl");
    if (tmpl == kDeletionTmpl) {
        // The confirmation of an invoice deletion belongs to a signed-in user.
        auto gate = SignedInUser(request, context);
        if (auto* refusal = std::get_if<Reply>(&gate)) return *refusal;
    } else if (tmpl != kSignUpTmpl && tmpl != kResetTmpl) {
        // The company sign-up value "admin" ends here too; its codes come from RegisterMobileCode,
        // which wants the opposite, a number without a user.
        return Failure(1003, "短信模板错误");
    }
    return context.model.write([&](ModelData& data) {
        // Checked before the challenge is opened, so an unknown number leaves no challenge behind
        // and gets no SMS.
        if (!data.users.findByMobile(mobile)) return Failure(1004, "该手机号未开通账号");
        const std::string flag = data.sessions.openChallenge(mobile, tmpl);
        context.sms.send(mobile, model::Sessions::kDemoSmsCode, SmsPurpose(tmpl));
        return Success(QJsonObject{{"flag", Q(flag)}});
    });
}

// Confirms a sign-up code and answers with the name, company and e-mail already on record for the
// number. Only a code opened under kSignUpTmpl is asked for here, and nothing in the user record
// changes.
Reply CheckCode(const RecordedRequest& request, ServiceContext& context)
{
    const std::string mobile = FieldText(request, "mobile");
    return context.model.write([&](ModelData& data) {
        // The challenge stays open: the sign-up that follows proves the code once more by its number.
        if (!data.sessions.meetChallenge(FieldText(request, "sid"), mobile, kSignUpTmpl, FieldText(request, "code"),
                                         false))
            return Failure(1005, "验证码错误");
        const User* user = data.users.findByMobile(mobile);
        const model::Company* company = user ? data.companies.find(user->orgId) : nullptr;
        if (!user) return Failure(1004, "该手机号未开通账号");
        QJsonObject answer{{"name", Q(user->name)}, {"orgName", company ? Q(company->orgName) : QString()}};
        // A missing e-mail is sent as JSON null, not as an empty string, and the key is present
        // either way.
        answer.insert("email", user->email.empty() ? QJsonValue() : QJsonValue(Q(user->email)));
        return Success(answer);
    });
}

// Activates a user who is already on record by giving the account its first password; it never
// creates one. A number without a user gets 1004.
Reply Register(const RecordedRequest& request, ServiceContext& context)
{
    const std::string mobile = FieldText(request, "mobile");
    const std::string password = FieldText(request, "password");
    if (password.empty()) return Failure(1002, "密码不能为空");
    return context.model.write([&](ModelData& data) {
        User* user = data.users.findByMobile(mobile);
        if (!user) return Failure(1004, "该手机号未开通账号");
        // A password already set means the account is active. Without this test a second sign-up
        // would overwrite the password of a working account.
        if (!user->password.empty()) return Failure(1006, "该手机号已注册");
        user->password = password;
        user->email = FieldText(request, "email");
        return Success();
    });
}

Reply ForgetPass(const RecordedRequest& request, ServiceContext& context)
{
    // The reset is bound to the session of its SMS: the cookie and the field must name the same one.
    const std::string sid = FieldText(request, "sid");
    // The whole cookie header is compared, so a further cookie beside the sid makes it fail. A
    // missing header counts as empty text, which never equals "sid=" even when the field is empty
    // as well.
    if (request.header("cookie").value_or("") != "sid=" + sid) return Failure(1007, "会话已失效");
    const std::string mobile = FieldText(request, "mobile");
    const std::string password = FieldText(request, "password");
    if (password.empty()) return Failure(1002, "密码不能为空");
    return context.model.write([&](ModelData& data) {
        // The code is met before the user is looked up, so a wrong code is answered 1005 whether
        // or not the number has a user.
        if (!data.sessions.meetChallenge(sid, mobile, kResetTmpl, FieldText(request, "code")))
            return Failure(1005, "验证码错误");
        User* user = data.users.findByMobile(mobile);
        if (!user) return Failure(1004, "该手机号未开通账号");
        user->password = password;
        // The new password also signs the user out, through the same call as Logout, in the same
        // write that stores it.
        data.sessions.signOut(user->uid);
        return Success();
    });
}

Reply UpdateOneInfo(const RecordedRequest& request, ServiceContext& context)
{
    auto gate = SignedInUser(request, context);
    if (auto* refusal = std::get_if<Reply>(&gate)) return *refusal;
    const User& me = std::get<User>(gate);
    if (FieldInt(request, "uid") != me.uid) return NotAllowed();
    return context.model.write([&](ModelData& data) {
        User* user = data.users.find(me.uid);
        if (!user) return Failure(1004, "用户不存在");
        // All four fields are overwritten on each call, so a blank one clears the stored value;
        // the client has to send the unchanged ones too.
        user->openingBank = FieldText(request, "openingBank");
        user->accountNo = FieldText(request, "accountNo");
        user->payee = FieldText(request, "payee");
        user->email = FieldText(request, "email");
        return Success();
    });
}

// First step of the company sign-up, for a number no user has yet. The challenge id is answered as
// a bare string, not in an object as MobileCode does, and comes back to AdminRegister as
// "sessionId".
Reply RegisterMobileCode(const RecordedRequest& request, ServiceContext& context)
{
    const std::string phone = FieldText(request, "userPhone");
    if (phone.empty()) return Failure(1008, "手机号不能为空");
    return context.model.write([&](ModelData& data) {
        if (data.users.findByMobile(phone)) return Failure(1006, "该手机号已注册");
        const std::string sessionId = data.sessions.openChallenge(phone, kCompanySignUp);
        context.sms.send(phone, model::Sessions::kDemoSmsCode, SmsPurpose(kCompanySignUp));
        return Success(Q(sessionId));
    });
}

// Second step of the company sign-up: creates the company and its first user, a super admin, in a
// single write, so neither is added without the other.
Reply AdminRegister(const RecordedRequest& request, ServiceContext& context)
{
    const std::string phone = FieldText(request, "userPhone");
    const std::string orgName = FieldText(request, "orgName");
    if (orgName.empty() || FieldText(request, "userName").empty() || FieldText(request, "passwd").empty())
        return Failure(1009, "企业名称、姓名和密码不能为空");
    return context.model.write([&](ModelData& data) {
        // Asked again although RegisterMobileCode asked it already, because the number may have
        // been taken between the two requests.
        if (data.users.findByMobile(phone)) return Failure(1006, "该手机号已注册");
        if (!data.sessions.meetChallenge(FieldText(request, "sessionId"), phone, kCompanySignUp,
                                         FieldText(request, "mobileCode")))
            return Failure(1005, "验证码错误");
        const std::string now = model::ServiceModel::Timestamp();
        // The parentId is not set here and keeps the default of Company.
        model::Company agency;
        agency.orgName = orgName;
        agency.dutyNo = FieldText(request, "dutyNo");
        agency.address = FieldText(request, "address");
        agency.mobile = FieldText(request, "orgMobile");
        agency.openingBank = FieldText(request, "openingBank");
        agency.accountNo = FieldText(request, "accountNo");
        agency.createTime = now;
        // The company goes in first because add returns the id that ties the admin to it.
        const int orgId = data.companies.add(agency);
        User admin;
        admin.name = FieldText(request, "userName");
        admin.mobile = phone;
        admin.password = FieldText(request, "passwd");
        admin.email = FieldText(request, "email");
        admin.userRole = model::kRoleSuperAdmin;
        admin.orgId = orgId;
        admin.createTime = now;
        data.users.add(admin);
        return Success();
    });
}

}  // namespace

// Calls build on each other: getMobileCode, checkCode, register for staff; getMobileCode,
// forgetpass for a reset; and the two adminRegiste paths, in that order, for a company.
STANDIN_HANDLER_FAMILY(Accounts)
{
    router.add("/users/login", Login);
    router.add("/users/logout", Logout);
    router.add("/users/changepwd", ChangePassword);
    router.add("/users/getMobileCode", MobileCode);
    router.add("/users/checkCode", CheckCode);
    router.add("/users/register", Register);
    router.add("/users/forgetpass", ForgetPass);
    router.add("/users/updateOneInfo", UpdateOneInfo);
    router.add("/adminRegiste/getMobileCode", RegisterMobileCode);
    router.add("/adminRegiste/adminRegister", AdminRegister);
}

}  // namespace standin
