// Users of the agency and the departments of its client companies.
#include "webservice/CWebServiceClient.h"

#include "webservice/AnswerMembers.h"
#include "webservice/EndpointAnswer.h"
#include "webservice/OrderedJsonWriter.h"

using webservice::EndpointAnswer;
using webservice::HasValue;
using webservice::IntOf;
using webservice::MemberOf;
using webservice::PlainTextOf;
using webservice::TextOf;

namespace {

// The quota travels as a JSON object inside a string member; entries come in bytewise name order.
void AppendQuota(const Json::Value& item, std::vector<KeyValueText>& quota)
{
    // The parser owns the tree that object refers to, so it has to live until the loop is done.
    CJsonParsing parser;
    // A quota text that does not parse, or whose root is not an object, adds no entries and is not
    // reported as an error.
    if (!parser.Parse(TextOf(item, "quota")) || !parser.Root().isObject()) return;
    const Json::Value& object = parser.Root();
    // Entries are appended; those already in quota stay in front.
    for (const std::string& name : object.getMemberNames())
        quota.push_back({CWebServiceClient::ToPlainText(name), PlainTextOf(object, name.c_str())});
}

// What a user list item and a single user answer have in common.
void ReadListedUser(const Json::Value& item, UserInfo& user)
{
    AppendQuota(item, user.quota);
    user.uid = IntOf(item, "uid");
    user.createTime = PlainTextOf(item, "createTime");
    user.name = PlainTextOf(item, "name");
    user.mobile = PlainTextOf(item, "mobile");
    // An item without an email value leaves user.email as it was, instead of overwriting it.
    if (HasValue(item, "email")) user.email = PlainTextOf(item, "email");
    user.depId = IntOf(item, "depId");
    user.userRole = PlainTextOf(item, "userRole");
    user.orgId = IntOf(item, "orgId");
}

// A department as both department lists send it.
DepartInfo ReadDepartment(const Json::Value& item)
{
    // The values are matched to DepartInfo by position. Two integers are followed by two texts, so
    // swapping neighbours of the same type would still compile and silently mix up the fields.
    return {IntOf(item, "orgId"), IntOf(item, "depId"), PlainTextOf(item, "department"), PlainTextOf(item, "createTime")};
}

}  // namespace

// The counterpart of AppendQuota: it turns the entries back into the text of one JSON object, with
// the keys as member names. An empty quota gives an object without members.
QString CWebServiceClient::QuotaText(const std::vector<KeyValueText>& quota)
{
    OrderedJsonObject object;
    for (const KeyValueText& entry : quota) object.add(entry.key.toStdString(), entry.value);
    return object.toQString();
}

QString CWebServiceClient::UserListText(const std::vector<UserInfo>& users)
{
    // The service has always received this list as a compact writer puts it: members in bytewise
    // order of their names and a closing line feed.
    OrderedJsonArray list;
    // The add calls are written in sorted order by hand, so a new member must go in at its sorted
    // place; "orgId", for example, would belong between "name" and "quota". The quota is added as
    // text, giving the object inside a string that AppendQuota expects to read.
    for (const UserInfo& user : users) {
        list.append(OrderedJsonObject()
                        .add("department", user.department)
                        .add("email", user.email)
                        .add("mobile", user.mobile)
                        .add("name", user.name)
                        .add("quota", QuotaText(user.quota))
                        .add("userRole", user.userRole));
    }
    // One orgId covers the whole list and is taken from the first user, so all users passed in
    // should belong to the same company; the orgId of the others is not looked at. The empty check
    // protects front().
    const int orgId = users.empty() ? 0 : users.front().orgId;
    return OrderedJsonObject().add("orgId", orgId).add("users", list).toQString() + QLatin1Char('\n');
}

int CWebServiceClient::GetUsers(QString orgIds, int page, int length, QString userRole, QString name,
                                std::vector<UserInfo>& users, int* totalPage)
{
    // An empty company list or a page or length below 1 is refused with -1 before any request is
    // made.
    if (orgIds.isEmpty() || page <= 0 || length <= 0) return -1;
    const EndpointAnswer answer(PostForm("/users/getUsers", FormBody({{"orgId", CodedValue(orgIds)},
                                                                      {"userRole", CodedValue(userRole)},
                                                                      {"name", CodedValue(name)},
                                                                      {"page", CodedValue(page)},
                                                                      {"length", CodedValue(length)}})));
    // A reference into the answer's own data, valid only as long as answer lives.
    const Json::Value& list = MemberOf(answer.data(), "users");
    // A successful answer without a users array also ends here with the service's result, leaving
    // users and totalPage unchanged.
    if (!answer.succeeded() || !list.isArray()) return answer.result();
    if (totalPage) *totalPage = IntOf(answer.data(), "totalPage");
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        UserInfo user;
        ReadListedUser(list[i], user);
        // Users with these two roles are dropped after the service has cut the page. If a page of
        // 10 holds three of them, only seven are added, so a short page does not mean the last
        // one; totalPage tells that.
        if (user.userRole == QStringLiteral("员工权限") || user.userRole == QStringLiteral("管理员权限")) continue;
        // Appended without clearing, so a caller can collect several pages in one vector.
        users.push_back(std::move(user));
    }
    return answer.result();
}

int CWebServiceClient::GetUserInfo(int uid, UserInfo* user)
{
    const EndpointAnswer answer(PostForm("/users/getUserInfo", FormBody({{"uid", CodedValue(uid)}})));
    // Here the data object is itself the user, in the same form as a list item. On failure *user
    // is not touched.
    if (answer.succeeded() && user) ReadListedUser(answer.data(), *user);
    return answer.result();
}

int CWebServiceClient::AddUser(std::vector<UserInfo> users, AddUserResult* result, QString* msg)
{
    if (users.empty()) return -1;  // the request names the company of its first user
    const EndpointAnswer answer(
        PostFormOfRows("/users/addUser", FormBody({{"obj", CodedValue(UserListText(users))}}), users.size()));
    // Comes before the early return, so msg is filled on failure even when the caller passes no
    // result.
    answer.messageOnFailure(msg);
    if (!answer.succeeded() || !result) return answer.result();

    const Json::Value& data = answer.data();
    result->successSize = IntOf(data, "successSize");
    result->errorSize = IntOf(data, "errorSize");
    // The refused users are stored first, each with its reason in errorInfo at the same index.
    // With two refused and three added, and a result that came in empty, users holds five entries
    // and errorInfo two, which belong to users[0] and users[1]. Storing the added users first
    // would break that pairing.
    const Json::Value& refused = MemberOf(data, "errorUser");
    if (refused.isArray()) {
        for (Json::ArrayIndex i = 0; i < refused.size(); ++i) {
            const Json::Value& item = refused[i];
            UserInfo user;
            user.name = PlainTextOf(item, "name");
            user.mobile = PlainTextOf(item, "mobile");
            user.department = PlainTextOf(item, "department");
            user.orgName = PlainTextOf(item, "orgName");
            result->users.push_back(std::move(user));
            result->errorInfo.push_back(PlainTextOf(item, "errorInfo"));
        }
    }
    // The added users lie two levels down, in a users array inside a users object, much like the
    // object that UserListText sends.
    const Json::Value& added = MemberOf(MemberOf(data, "users"), "users");
    if (added.isArray()) {
        for (Json::ArrayIndex i = 0; i < added.size(); ++i) {
            const Json::Value& item = added[i];
            UserInfo user;
            user.name = PlainTextOf(item, "name");
            user.mobile = PlainTextOf(item, "mobile");
            user.userRole = PlainTextOf(item, "userRole");
            user.uid = IntOf(item, "uid");
            user.orgId = IntOf(item, "orgId");
            user.depId = IntOf(item, "depId");
            // No errorInfo entry is pushed here, which is why users can be longer than errorInfo.
            result->users.push_back(std::move(user));
        }
    }
    return answer.result();
}

int CWebServiceClient::UpdateUser(UserInfo user, UserInfo* saved, QString* msg)
{
    // Every listed field is sent, whether it changed or not, so the caller should pass a fully
    // filled user rather than just the changes.
    const EndpointAnswer answer(PostForm("/users/updateUser", FormBody({{"uid", CodedValue(user.uid)},
                                                                        {"userRole", CodedValue(user.userRole)},
                                                                        {"department", CodedValue(user.department)},
                                                                        {"name", CodedValue(user.name)},
                                                                        {"mobile", CodedValue(user.mobile)},
                                                                        {"quota", CodedValue(QuotaText(user.quota))},
                                                                        {"orgId", CodedValue(user.orgId)},
                                                                        {"email", CodedValue(user.email)}})));
    answer.messageOnFailure(msg);
    if (!answer.succeeded() || !saved) return answer.result();
    const Json::Value& data = answer.data();
    // Quota and department are not read back, so saved keeps whatever it held for them.
    saved->uid = IntOf(data, "uid");
    saved->depId = IntOf(data, "depId");
    saved->orgId = IntOf(data, "orgId");
    // The texts go through ToUrlSafeText here, while the other readers of users use PlainTextOf.
    saved->createTime = ToUrlSafeText(TextOf(data, "createTime"));
    saved->name = ToUrlSafeText(TextOf(data, "name"));
    saved->mobile = ToUrlSafeText(TextOf(data, "mobile"));
    saved->userRole = ToUrlSafeText(TextOf(data, "userRole"));
    if (HasValue(data, "email")) saved->email = ToUrlSafeText(TextOf(data, "email"));
    return answer.result();
}

int CWebServiceClient::DeleteUser(int uid)
{
    return EndpointAnswer(PostForm("/users/deleteUser", FormBody({{"uid", CodedValue(uid)}}))).result();
}

// Drops the result code, so an empty list can mean either no departments or a failed request.
// ReadDepartments tells the two apart.
std::vector<DepartInfo> CWebServiceClient::GetDepartments(int orgId)
{
    std::vector<DepartInfo> departs;
    ReadDepartments(orgId, departs);
    return departs;
}

int CWebServiceClient::ReadDepartments(int orgId, std::vector<DepartInfo>& departs)
{
    // Cleared before the request, so a failure cannot leave the departments of an earlier company
    // in the list.
    departs.clear();
    const EndpointAnswer answer(PostForm("/users/getDepartments", FormBody({{"orgId", CodedValue(orgId)}})));
    const Json::Value& data = answer.data();
    if (!answer.succeeded()) return answer.result();
    // A successful answer whose data is not an array becomes -1, so that it is not taken for a
    // company without departments.
    if (!data.isArray()) return -1;
    for (Json::ArrayIndex i = 0; i < data.size(); ++i) departs.push_back(ReadDepartment(data[i]));
    return 0;
}

int CWebServiceClient::GetDepartAndUsers(int orgId, std::vector<DepartInfo>* departs, std::vector<UserInfo>* users,
                                         QString* msg)
{
    // Either list may be null if the caller does not need it; a list that is given is emptied even
    // when the request fails.
    if (departs) departs->clear();
    if (users) users->clear();
    const EndpointAnswer answer(
        PostForm("/agent/users/getDepartAndUsers", FormBody({{"agentOrgId", CodedValue(orgId)}})));
    // Unlike the calls that add or update users, this one hands over the message after a success
    // too.
    answer.messageAlways(msg);
    if (!answer.succeeded()) return answer.result();
    const Json::Value& userList = MemberOf(answer.data(), "users");
    if (userList.isArray() && users) {
        for (Json::ArrayIndex i = 0; i < userList.size(); ++i) {
            const Json::Value& item = userList[i];
            UserInfo user;
            // This endpoint names the members "id" and "username" instead of "uid" and "name", so
            // ReadListedUser would not find them.
            user.uid = IntOf(item, "id");
            user.name = PlainTextOf(item, "username");
            user.createTime = PlainTextOf(item, "createTime");
            user.orgId = IntOf(item, "orgId");
            users->push_back(std::move(user));
        }
    }
    const Json::Value& departList = MemberOf(answer.data(), "departs");
    // A missing departs array just leaves the list empty and the result a success, where
    // ReadDepartments would return -1.
    if (departList.isArray() && departs) {
        for (Json::ArrayIndex i = 0; i < departList.size(); ++i) departs->push_back(ReadDepartment(departList[i]));
    }
    return answer.result();
}
