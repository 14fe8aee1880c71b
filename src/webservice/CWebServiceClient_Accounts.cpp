// Sign-in, registration, password and own-account requests.
#include "webservice/CWebServiceClient.h"

#include "foundation/CGlobalConfig.h"
#include "webservice/AnswerMembers.h"
#include "webservice/EndpointAnswer.h"

using webservice::EndpointAnswer;
using webservice::HasMember;
using webservice::HasValue;
using webservice::IntOf;
using webservice::MemberOf;
using webservice::PlainTextOf;
using webservice::ResultWithMessage;

namespace {

// The key the service handed out at the last sign-in of this number; the last of equal entries wins.
QString RememberedKey(const std::vector<LoginKey>& keys, const QString& mobile)
{
    QString key;
    for (const LoginKey& entry : keys)
        if (entry.Mobile == mobile) key = entry.Key;
    return key;
}

void RememberKey(std::vector<LoginKey>& keys, const QString& mobile, const QString& key)
{
    bool found = false;
    for (LoginKey& entry : keys) {
        if (entry.Mobile == mobile) {
            entry.Key = key;
            found = true;
        }
    }
    if (!found) keys.push_back(LoginKey{mobile, key, 0});
}

// Texts the service may leave out or send as null: only a present value overwrites.
void TakeIfPresent(const Json::Value& object, const char* key, QString& target)
{
    if (HasValue(object, key)) target = PlainTextOf(object, key);
}

}  // namespace

int CWebServiceClient::Login(const QString& mobile, const QString& password, const QString& platform, UserInfo* user,
                             QString* msg)
{
    const LoginAnswer answer = RequestLogin(mobile, password, platform, RememberedLoginKey(mobile));
    if (msg && answer.parsed) *msg = answer.msg;
    if (user) ApplyLoginUser(answer, *user);
    StoreLogin(answer);
    return answer.code;
}

QString CWebServiceClient::RememberedLoginKey(const QString& mobile)
{
    return RememberedKey(theConfig.m_LoginInfo.vecLoginKey, mobile);
}

CWebServiceClient::LoginAnswer CWebServiceClient::RequestLogin(const QString& mobile, const QString& password,
                                                               const QString& platform, const QString& rememberedKey)
{
    const QString strPostData = FormBody({{"mobile", CodedValue(mobile)},
                                          {"password", CodedValue(password)},
                                          {"key", CodedValue(rememberedKey)},
                                          {"platform", CodedValue(platform)}});
    const EndpointAnswer answer(PostForm("/users/login", strPostData));
    LoginAnswer result;
    result.code = answer.result();
    result.parsed = answer.parsed();
    answer.messageAlways(&result.msg);
    result.succeeded = answer.succeeded();
    if (result.succeeded) result.data = answer.data();
    return result;
}

void CWebServiceClient::ApplyLoginUser(const LoginAnswer& answer, UserInfo& user)
{
    if (!answer.succeeded) return;
    const Json::Value& data = answer.data;
    const Json::Value& userData = MemberOf(data, "user");
    user.uid = IntOf(userData, "uid");
    user.name = PlainTextOf(userData, "name");
    user.mobile = PlainTextOf(userData, "mobile");
    user.orgId = IntOf(userData, "orgId");
    user.parentId = IntOf(MemberOf(data, "organization"), "parentId");
    user.depId = IntOf(userData, "depId");
    user.userRole = PlainTextOf(userData, "userRole");
    user.createTime = PlainTextOf(userData, "createTime");
    TakeIfPresent(userData, "email", user.email);
    TakeIfPresent(userData, "payee", user.payee);
    TakeIfPresent(userData, "accountNo", user.accountNo);
    TakeIfPresent(userData, "openingBank", user.openingBank);
}

void CWebServiceClient::StoreLogin(const LoginAnswer& answer)
{
    if (!answer.succeeded) return;
    const Json::Value& userData = MemberOf(answer.data, "user");
    // The key is filed under the number as the service writes it, which may differ from what was typed.
    RememberKey(theConfig.m_LoginInfo.vecLoginKey, PlainTextOf(userData, "mobile"), PlainTextOf(userData, "loginKey"));
    if (HasMember(answer.data, "accessToken"))
        theConfig.m_strAccessToken = QStringLiteral("agent#") + PlainTextOf(answer.data, "accessToken");
}

int CWebServiceClient::Logout(int uid)
{
    const EndpointAnswer answer(PostForm("/users/logout", FormBody({{"uid", CodedValue(uid)}})));
    if (!answer.parsed()) return -1;
    return answer.succeeded() ? 1 : 0;
}

int CWebServiceClient::ChangePwd(const QString& mobile, const QString& password, const QString& newpass,
                                 const QString& platform, QString* msg)
{
    return ResultWithMessage(EndpointAnswer(PostForm("/users/changepwd", FormBody({{"mobile", CodedValue(mobile)},
                                                                                   {"password", CodedValue(password)},
                                                                                   {"newpass", CodedValue(newpass)},
                                                                                   {"platform", CodedValue(platform)}}))),
                             msg);
}

int CWebServiceClient::GetMobileCode(const QString& mobile, const QString& tmpl, const QString& platform, QString* flag,
                                     QString* msg)
{
    const EndpointAnswer answer(PostForm("/users/getMobileCode", FormBody({{"mobile", CodedValue(mobile)},
                                                                           {"tmpl", CodedValue(tmpl)},
                                                                           {"platform", CodedValue(platform)}})));
    answer.messageAlways(msg);
    if (answer.succeeded() && flag) *flag = PlainTextOf(answer.data(), "flag");
    return answer.result();
}

int CWebServiceClient::CheckCode(const QString& mobile, const QString& code, const QString& sid,
                                 const QString& platform, QString* orgName, QString* name, QString* email, QString* msg)
{
    const EndpointAnswer answer(PostForm("/users/checkCode", FormBody({{"mobile", CodedValue(mobile)},
                                                                       {"code", CodedValue(code)},
                                                                       {"sid", CodedValue(sid)},
                                                                       {"platform", CodedValue(platform)}})));
    answer.messageOnFailure(msg);
    if (answer.succeeded()) {
        const Json::Value& data = answer.data();
        if (name) *name = PlainTextOf(data, "name");
        if (orgName) *orgName = PlainTextOf(data, "orgName");
        if (email) TakeIfPresent(data, "email", *email);
    }
    return answer.result();
}

int CWebServiceClient::RegisterUser(const QString& mobile, const QString& password, const QString& email,
                                    const QString& platform, QString* msg)
{
    const EndpointAnswer answer(PostForm("/users/register", FormBody({{"mobile", CodedValue(mobile)},
                                                                      {"password", CodedValue(password)},
                                                                      {"email", CodedValue(email)},
                                                                      {"platform", CodedValue(platform)}})));
    answer.messageOnFailure(msg);
    return answer.result();
}

int CWebServiceClient::ForgetPass(const QString& code, const QString& mobile, const QString& password,
                                  const QString& sid, const QString& platform)
{
    // The cookie belongs to this one request: set before posting, cleared whatever came back.
    SetSessionId(CStringToUtf8(sid));
    const std::string json = PostForm("/users/forgetpass", FormBody({{"code", CodedValue(code)},
                                                                     {"mobile", CodedValue(mobile)},
                                                                     {"password", CodedValue(password)},
                                                                     {"sid", CodedValue(sid)},
                                                                     {"platform", CodedValue(platform)}}));
    const EndpointAnswer answer(json);
    SetSessionId({});
    return answer.result();
}

int CWebServiceClient::UpdateOneInfo(const QString& uid, const QString& openingBank, const QString& accountNo,
                                     const QString& payee, const QString& email, QString* msg)
{
    bool accepted = false;
    const int code = RequestUpdateOneInfo(uid, openingBank, accountNo, payee, email, msg, &accepted);
    if (accepted) StoreOneInfo(openingBank, accountNo, payee, email);
    return code;
}

int CWebServiceClient::RequestUpdateOneInfo(const QString& uid, const QString& openingBank, const QString& accountNo,
                                            const QString& payee, const QString& email, QString* msg, bool* accepted)
{
    const EndpointAnswer answer(PostForm("/users/updateOneInfo", FormBody({{"uid", CodedValue(uid)},
                                                                           {"openingBank", CodedValue(openingBank)},
                                                                           {"accountNo", CodedValue(accountNo)},
                                                                           {"payee", CodedValue(payee)},
                                                                           {"email", CodedValue(email)}})));
    answer.messageOnFailure(msg);
    if (accepted) *accepted = answer.succeeded();
    return answer.result();
}

void CWebServiceClient::StoreOneInfo(const QString& openingBank, const QString& accountNo, const QString& payee,
                                     const QString& email)
{
    theCurrentUser.email = email;
    theCurrentUser.payee = payee;
    theCurrentUser.accountNo = accountNo;
    theCurrentUser.openingBank = openingBank;
}

int CWebServiceClient::GetRegisterMobileCode(const QString& userPhone, QString* sessionId, QString* msg)
{
    const EndpointAnswer answer(
        PostForm("/adminRegiste/getMobileCode", FormBody({{"userPhone", CodedValue(userPhone)}})));
    answer.messageOnFailure(msg);
    if (answer.succeeded() && sessionId) *sessionId = ToPlainText(CJsonParsing::ToString(answer.data()));
    return answer.result();
}

int CWebServiceClient::AdminRegister(const QString& orgName, const QString& dutyNo, const QString& address,
                                     const QString& orgMobile, const QString& openingBank, const QString& accountNo,
                                     const QString& email, const QString& userPhone, const QString& mobileCode,
                                     const QString& sessionId, const QString& userName, const QString& passwd,
                                     QString* msg)
{
    const EndpointAnswer answer(PostForm("/adminRegiste/adminRegister",
                                         FormBody({{"orgName", CodedValue(orgName)},
                                                   {"dutyNo", CodedValue(dutyNo)},
                                                   {"address", CodedValue(address)},
                                                   {"orgMobile", CodedValue(orgMobile)},
                                                   {"openingBank", CodedValue(openingBank)},
                                                   {"accountNo", CodedValue(accountNo)},
                                                   {"email", CodedValue(email)},
                                                   {"userPhone", CodedValue(userPhone)},
                                                   {"mobileCode", CodedValue(mobileCode)},
                                                   {"sessionId", CodedValue(sessionId)},
                                                   {"userName", CodedValue(userName)},
                                                   {"passwd", CodedValue(passwd)},
                                                   {"platform", CodedValue(QStringLiteral("5"))}})));
    answer.messageOnFailure(msg);
    return answer.result();
}
