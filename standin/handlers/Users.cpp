// Users of the agency and its client companies, and the companies' departments.
#include "standin/HandlerFamily.h"
#include "standin/handlers/BillingHelpers.h"
#include "standin/ServiceGate.h"
#include "standin/model/Roles.h"
#include "standin/model/ServiceModel.h"
#include "standin/model/UserJson.h"

#include <QJsonDocument>
#include <algorithm>
#include <unordered_set>

namespace standin {

namespace {

using model::Company;
using model::ModelData;
using model::User;

// A quota text is kept as sent when it is a JSON object; anything else counts as none.
std::string QuotaOrEmpty(const std::string& text)
{
    // The sent text itself is stored, not a re-serialised copy, so its spacing and key order
    // survive. An empty text, broken JSON or an array such as [1] all become {}.
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).isObject() ? text : std::string("{}");
}

// Decides by role alone and in three tiers: a super admin may edit anyone, finance anyone but a
// super admin, and everybody else only themselves. The new role is judged along with the present
// one, so finance cannot raise a user to super admin and a plain user cannot change their own
// role. Companies are not looked at here; UpdateUser checks those with WorksOn.
bool MayEdit(const User& me, const User& target, const std::string& newRole)
{
    if (me.userRole == model::kRoleSuperAdmin) return true;
    if (me.userRole == model::kRoleFinance)
        return target.userRole != model::kRoleSuperAdmin && newRole != model::kRoleSuperAdmin;
    return me.uid == target.uid && newRole == target.userRole;
}

// The order of the tests matters: super admin accounts and the caller's own account are ruled out
// first, so not even a super admin can delete those. After that a super admin may delete the rest,
// and finance those who are not finance themselves. DeleteUser adds the company check.
bool MayDelete(const User& me, const User& target)
{
    if (target.userRole == model::kRoleSuperAdmin || target.uid == me.uid) return false;
    if (me.userRole == model::kRoleSuperAdmin) return true;
    return me.userRole == model::kRoleFinance && target.userRole != model::kRoleFinance;
}

Reply GetUsers(const RecordedRequest& request, ServiceContext& context)
{
    // The gate holds either a refusal or the signed-in user. The refusal has to be returned before
    // std::get<User>, which throws when the variant holds a Reply; the other handlers here follow
    // the same pattern.
    auto gate = SignedInUser(request, context);
    if (auto* refusal = std::get_if<Reply>(&gate)) return *refusal;
    const User& me = std::get<User>(gate);
    const std::vector<int> orgIds = IdList(FieldText(request, "orgId"));
    const std::string role = FieldText(request, "userRole");
    const QString name = Q(FieldText(request, "name"));
    // Raising page and length to at least 1 keeps the offset below from going negative and the
    // page count from dividing by zero.
    const int page = std::max(1, FieldInt(request, "page"));
    const int length = std::max(1, FieldInt(request, "length"));
    // The set drops company ids that were sent twice, so each is checked once.
    const std::unordered_set<int> asked(orgIds.begin(), orgIds.end());
    return context.model.read([&](const ModelData& data) {
        // The companies asked for that the user works on, found once: an agency of tens of
        // thousands of companies and users answers within a request's bound.
        std::unordered_set<int> listed;
        // A company the user does not work on is left out silently instead of failing the request;
        // if none remains, the answer is an empty list with total 0.
        for (int orgId : asked) {
            if (WorksOn(data, me, orgId)) listed.insert(orgId);
        }
        // All matches are collected before the page is cut, because total and totalPage count
        // every match and not just the rows sent. An empty role or name switches that filter off;
        // the name matches as a case-sensitive part of the user's name.
        std::vector<const User*> matches;
        for (const User* user : data.users.all()) {
            if (!listed.count(user->orgId)) continue;
            if (!role.empty() && user->userRole != role) continue;
            if (!name.isEmpty() && !Q(user->name).contains(name)) continue;
            matches.push_back(user);
        }
        QJsonArray list;
        // Page 3 with length 20 starts at index 40 and ends before 60. A page past the end gives
        // an empty list but still the true total.
        const size_t first = size_t(page - 1) * size_t(length);
        for (size_t i = first; i < matches.size() && i < first + size_t(length); ++i)
            list.append(model::UserObject(*matches[i]));
        // The page count is rounded up: 41 matches at length 20 give (41 + 19) / 20 = 3 pages, and
        // no matches give 0.
        const int total = int(matches.size());
        return Success(QJsonObject{{"users", list},
                                   {"total", total},
                                   {"totalPage", (total + length - 1) / length},
                                   {"page", page}});
    });
}

Reply GetUserInfo(const RecordedRequest& request, ServiceContext& context)
{
    auto gate = SignedInUser(request, context);
    if (auto* refusal = std::get_if<Reply>(&gate)) return *refusal;
    const User& me = std::get<User>(gate);
    const int uid = FieldInt(request, "uid");
    return context.model.read([&](const ModelData& data) {
        const User* user = data.users.find(uid);
        if (!user) return Failure(1004, "用户不存在");
        // Users can read their own record without the company check; for another's record the
        // caller must work on that user's company.
        if (user->uid != me.uid && !WorksOn(data, me, user->orgId)) return NotAllowed();
        return Success(model::UserObject(*user));
    });
}

// Adds a batch of users to one company. Each entry is judged on its own: the bad ones are listed
// with a reason and the good ones are added, so the request succeeds even when every entry was
// refused.
Reply AddUser(const RecordedRequest& request, ServiceContext& context)
{
    auto gate = UserWithRole(request, context, {model::kRoleSuperAdmin});
    if (auto* refusal = std::get_if<Reply>(&gate)) return *refusal;
    const User& me = std::get<User>(gate);
    // Text that is not a JSON object turns into an empty object, so the array test on the next
    // line also catches malformed JSON.
    const QJsonObject list = QJsonDocument::fromJson(QByteArray::fromStdString(FieldText(request, "obj"))).object();
    if (!list.value("users").isArray()) return Failure(1010, "用户数据格式错误");
    const int orgId = list.value("orgId").toInt();
    return context.model.write([&](ModelData& data) {
        if (!WorksOn(data, me, orgId)) return NotAllowed();
        const Company* company = data.companies.find(orgId);
        const QString orgName = company ? Q(company->orgName) : QString();
        QJsonArray refused;
        QJsonArray added;
        // An entry that is not an object reads as an empty one and is refused below for its
        // missing name.
        for (const QJsonValue& entry : list.value("users").toArray()) {
            const QJsonObject item = entry.toObject();
            User user;
            user.name = item.value("name").toString().toStdString();
            user.mobile = item.value("mobile").toString().toStdString();
            user.email = item.value("email").toString().toStdString();
            user.userRole = item.value("userRole").toString().toStdString();
            user.quota = QuotaOrEmpty(item.value("quota").toString().toStdString());
            const std::string department = item.value("department").toString().toStdString();
            QString reason;
            // The first reason that applies is the one reported. Since accepted users enter the
            // table inside this loop, the mobile test also covers the batch itself: of two entries
            // with the same new mobile, the second is refused.
            if (user.name.empty() || user.mobile.empty()) reason = QStringLiteral("姓名和手机号不能为空");
            else if (user.userRole.empty()) reason = QStringLiteral("角色不能为空");
            else if (data.users.findByMobile(user.mobile)) reason = QStringLiteral("手机号已存在");
            if (!reason.isEmpty()) {
                refused.append(QJsonObject{{"name", Q(user.name)},
                                           {"mobile", Q(user.mobile)},
                                           {"department", Q(department)},
                                           {"orgName", orgName},
                                           {"errorInfo", reason}});
                continue;
            }
            user.orgId = orgId;
            user.createTime = model::ServiceModel::Timestamp();
            // The department is resolved only after the entry has passed, so a refused entry never
            // gets this far. Without a department name depId keeps its default.
            if (!department.empty()) user.depId = data.companies.departmentNamed(orgId, department, user.createTime);
            // The table hands out the uid; it is put into the local user because the answer below
            // reports it.
            user.uid = data.users.add(user);
            added.append(QJsonObject{{"uid", user.uid},
                                     {"name", Q(user.name)},
                                     {"mobile", Q(user.mobile)},
                                     {"userRole", Q(user.userRole)},
                                     {"orgId", user.orgId},
                                     {"depId", user.depId}});
        }
        // The added users sit two levels deep, as users.users, while the refused ones are a plain
        // array under errorUser.
        return Success(QJsonObject{{"successSize", int(added.size())},
                                   {"errorSize", int(refused.size())},
                                   {"errorUser", refused},
                                   {"users", QJsonObject{{"users", added}}}});
    });
}

// Replaces the user's fields with those of the request rather than merging them. All checks come
// before the first assignment, so a refused request leaves the record as it was.
Reply UpdateUser(const RecordedRequest& request, ServiceContext& context)
{
    auto gate = SignedInUser(request, context);
    if (auto* refusal = std::get_if<Reply>(&gate)) return *refusal;
    const User& me = std::get<User>(gate);
    const int uid = FieldInt(request, "uid");
    const int orgId = FieldInt(request, "orgId");
    const std::string role = FieldText(request, "userRole");
    return context.model.write([&](ModelData& data) {
        User* user = data.users.find(uid);
        if (!user) return Failure(1004, "用户不存在");
        if (!MayEdit(me, *user, role)) return NotAllowed();
        // For another user the caller must work on both the present company and the new one, so
        // nobody can be moved into or out of a company the caller has no part in.
        if (uid != me.uid && (!WorksOn(data, me, user->orgId) || !WorksOn(data, me, orgId))) return NotAllowed();
        // The company is looked up only when it changes, so an edit that keeps the company does
        // not depend on this lookup.
        if (orgId != user->orgId && !data.companies.find(orgId)) return Failure(1011, "企业不存在");
        const std::string mobile = FieldText(request, "mobile");
        // Finding the user's own record under the mobile is no conflict, which lets an edit keep
        // the number.
        const User* holder = data.users.findByMobile(mobile);
        if (mobile.empty() || (holder && holder->uid != uid)) return Failure(1015, "手机号已存在");
        const std::string department = FieldText(request, "department");
        user->userRole = role;
        user->name = FieldText(request, "name");
        // The mobile is changed through the table, which also answers findByMobile, and not by
        // writing the field here. The user pointer is used again afterwards, so setMobile must
        // leave the record in place.
        data.users.setMobile(uid, mobile);
        user->quota = QuotaOrEmpty(FieldText(request, "quota"));
        user->orgId = orgId;
        user->email = FieldText(request, "email");
        // The name is resolved in the new company, so a moved user does not keep a department of
        // the old one. An empty name clears the department to 0.
        user->depId = department.empty() ? 0 : data.companies.departmentNamed(orgId, department, model::ServiceModel::Timestamp());
        return Success(model::UserObject(*user));
    });
}

Reply DeleteUser(const RecordedRequest& request, ServiceContext& context)
{
    auto gate = UserWithRole(request, context, {model::kRoleSuperAdmin, model::kRoleFinance});
    if (auto* refusal = std::get_if<Reply>(&gate)) return *refusal;
    const User& me = std::get<User>(gate);
    const int uid = FieldInt(request, "uid");
    return context.model.write([&](ModelData& data) {
        const User* user = data.users.find(uid);
        if (!user) return Failure(1004, "用户不存在");
        if (!MayDelete(me, *user) || !WorksOn(data, me, user->orgId)) return NotAllowed();
        // Sessions end before the record goes, so none is left for a uid that no longer exists.
        // The user pointer must not be used after the removal.
        data.sessions.signOut(uid);
        data.users.remove(uid);
        return Success();
    });
}

Reply GetDepartments(const RecordedRequest& request, ServiceContext& context)
{
    auto gate = SignedInUser(request, context);
    if (auto* refusal = std::get_if<Reply>(&gate)) return *refusal;
    const User& me = std::get<User>(gate);
    const int orgId = FieldInt(request, "orgId");
    return context.model.read([&](const ModelData& data) {
        // Unlike GetUsers, which leaves such companies out, a company the user does not work on is
        // refused here.
        if (!WorksOn(data, me, orgId)) return NotAllowed();
        QJsonArray list;
        for (const model::Department& department : data.companies.departmentsOf(orgId))
            list.append(model::DepartmentObject(department));
        return Success(list);
    });
}

Reply GetDepartAndUsers(const RecordedRequest& request, ServiceContext& context)
{
    auto gate = SignedInUser(request, context);
    if (auto* refusal = std::get_if<Reply>(&gate)) return *refusal;
    const User& me = std::get<User>(gate);
    // The company comes in the field agentOrgId here, not orgId as in the other handlers.
    const int orgId = FieldInt(request, "agentOrgId");
    return context.model.read([&](const ModelData& data) {
        if (!WorksOn(data, me, orgId)) return NotAllowed();
        QJsonArray users;
        // The company's own people only: a bill of the company is theirs, never that of the
        // agency's staff who work on it.
        for (const User* user : data.users.all()) {
            if (user->orgId != orgId) continue;
            users.append(QJsonObject{{"id", user->uid},
                                     {"username", Q(user->name)},
                                     {"createTime", Q(user->createTime)},
                                     {"orgId", user->orgId}});
        }
        QJsonArray departs;
        for (const model::Department& department : data.companies.departmentsOf(orgId))
            departs.append(model::DepartmentObject(department));
        return Success(QJsonObject{{"users", users}, {"departs", departs}});
    });
}

}  // namespace

// Binds each path to its handler. The last path begins with /agent, unlike the others, and must
// stay so for its callers to reach it.
STANDIN_HANDLER_FAMILY(Users)
{
    router.add("/users/getUsers", GetUsers);
    router.add("/users/getUserInfo", GetUserInfo);
    router.add("/users/addUser", AddUser);
    router.add("/users/updateUser", UpdateUser);
    router.add("/users/deleteUser", DeleteUser);
    router.add("/users/getDepartments", GetDepartments);
    router.add("/agent/users/getDepartAndUsers", GetDepartAndUsers);
}

}  // namespace standin
