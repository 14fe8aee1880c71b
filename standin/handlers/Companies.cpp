// Client companies of an agency, their operators and their settings-set links.
#include "standin/HandlerFamily.h"
#include "standin/handlers/BillingHelpers.h"
#include "standin/ServiceGate.h"
#include "standin/model/Roles.h"
#include "standin/model/ServiceModel.h"
#include "standin/model/UserJson.h"

#include <QJsonDocument>

namespace standin {

namespace {

using model::Company;
using model::ModelData;
using model::User;

// The agency new companies belong to: the user's own, or the agency of the user's company.
int AgencyOf(const ModelData& data, const User& user)
{
    const Company* own = data.companies.find(user.orgId);
    // A parentId of 0 means no agency stands above the company. A user of company 12 with parentId
    // 3 gets 3, and a user of company 3 with parentId 0 gets 3 as well.
    return own && own->parentId != 0 ? own->parentId : user.orgId;
}

Reply GetOrgs(const RecordedRequest& request, ServiceContext& context)
{
    auto gate = SignedInUser(request, context);
    if (auto* refusal = std::get_if<Reply>(&gate)) return *refusal;
    // The reference points into gate, which lives until the handler returns, so the lambda below
    // may use it.
    const User& me = std::get<User>(gate);
    const QString filter = Q(FieldText(request, "orgName"));
    return context.model.read([&](const ModelData& data) {
        QJsonArray list;
        for (const Company* company : model::CompaniesOf(data, me)) {
            // The filter matches any part of the name, with case counting; an empty one keeps
            // every company.
            if (!filter.isEmpty() && !Q(company->orgName).contains(filter)) continue;
            list.append(model::CompanyObject(*company, &data.users));
        }
        return Success(list);
    });
}

Reply AddOrg(const RecordedRequest& request, ServiceContext& context)
{
    auto gate = SignedInUser(request, context);
    if (auto* refusal = std::get_if<Reply>(&gate)) return *refusal;
    const User& me = std::get<User>(gate);
    QJsonParseError parseError;
    // Parsing comes before the model write, so a malformed text is refused as a whole with nothing
    // added.
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(FieldText(request, "obj")), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.object().value("orgs").isArray())
        return Failure(1010, "企业数据格式错误");
    return context.model.write([&](ModelData& data) {
        QJsonArray refused;
        int added = 0;
        // Each entry is decided alone: a refused one doesn't undo the others. Three entries, one
        // of them without a name, answer successSize 2 and errorSize 1.
        for (const QJsonValue& entry : document.object().value("orgs").toArray()) {
            // An entry that is no object becomes an empty one and is then refused for its missing
            // name.
            const QJsonObject item = entry.toObject();
            Company company;
            company.orgName = item.value("orgName").toString().toStdString();
            company.dutyNo = item.value("dutyNo").toString().toStdString();
            company.address = item.value("address").toString().toStdString();
            company.mobile = item.value("mobile").toString().toStdString();
            company.openingBank = item.value("openingBank").toString().toStdString();
            company.accountNo = item.value("accountNo").toString().toStdString();
            company.mome = item.value("mome").toString().toStdString();
            QString reason;
            if (company.orgName.empty()) reason = QStringLiteral("企业名称不能为空");
            else if (data.companies.findByDutyNo(company.dutyNo)) reason = QStringLiteral("税号已存在");
            if (!reason.isEmpty()) {
                // The refused entry goes back with the fields it came with plus the reason, so the
                // sender can tell which one failed.
                QJsonObject refusal = item;
                refusal.insert("errorInfo", reason);
                refused.append(refusal);
                continue;
            }
            company.parentId = AgencyOf(data, me);
            company.createTime = model::ServiceModel::Timestamp();
            // Whoever adds the company is its first operator, with no AssignOrg call needed.
            company.operators.insert(me.uid);
            // The company is added before the next entry is checked, so the second of two entries
            // with the same tax number is refused.
            data.companies.add(company);
            ++added;
        }
        return Success(QJsonObject{{"successSize", added}, {"errorSize", int(refused.size())}, {"errorOrgs", refused}});
    });
}

Reply UpdateOrg(const RecordedRequest& request, ServiceContext& context)
{
    auto gate = SignedInUser(request, context);
    if (auto* refusal = std::get_if<Reply>(&gate)) return *refusal;
    const User& me = std::get<User>(gate);
    const int orgId = FieldInt(request, "orgId");
    return context.model.write([&](ModelData& data) {
        // An id no company has is answered as not allowed, because WorksOn is false for it.
        if (!WorksOn(data, me, orgId)) return NotAllowed();
        Company* company = data.companies.find(orgId);
        if (!company) return Failure(1011, "企业不存在");
        const std::string dutyNo = FieldText(request, "dutyNo");
        const Company* holder = data.companies.findByDutyNo(dutyNo);
        // The company may keep its own number: the holder found is then the company itself, and
        // only another holder refuses the change.
        if (holder && holder->orgId != orgId) return Failure(1012, "税号已存在");
        // All checks are done by now, so a refusal leaves the company untouched. The fields are
        // replaced from the request, not merged with the old ones.
        company->orgName = FieldText(request, "orgName");
        // The number is set through the collection that findByDutyNo searches, not by writing the
        // field. The company pointer is used again below, so setDutyNo must leave the entry in
        // place.
        data.companies.setDutyNo(orgId, dutyNo);
        company->address = FieldText(request, "address");
        company->mobile = FieldText(request, "mobile");
        company->openingBank = FieldText(request, "openingBank");
        company->accountNo = FieldText(request, "accountNo");
        company->mome = FieldText(request, "mome");
        return Success();
    });
}

Reply DeleteOrg(const RecordedRequest& request, ServiceContext& context)
{
    // Deleting takes the super admin role, whereas UpdateOrg asks only for a signed-in user who
    // works on the company.
    auto gate = UserWithRole(request, context, {model::kRoleSuperAdmin});
    if (auto* refusal = std::get_if<Reply>(&gate)) return *refusal;
    const User& me = std::get<User>(gate);
    const int orgId = FieldInt(request, "orgId");
    return context.model.write([&](ModelData& data) {
        // Nobody can delete the company he belongs to, whatever his role.
        if (orgId == me.orgId || !WorksOn(data, me, orgId)) return NotAllowed();
        // Users point to their company by orgId, so a single remaining one blocks the removal;
        // otherwise he would belong to a company that no longer exists.
        for (const User* user : data.users.all())
            if (user->orgId == orgId) return Failure(1013, "企业下还有用户，不能删除");
        data.companies.remove(orgId);
        return Success();
    });
}

Reply AssignOrg(const RecordedRequest& request, ServiceContext& context)
{
    auto gate = UserWithRole(request, context, {model::kRoleSuperAdmin, model::kRoleFinance});
    if (auto* refusal = std::get_if<Reply>(&gate)) return *refusal;
    const User& me = std::get<User>(gate);
    const int treasurer = FieldInt(request, "treasurerId");
    const std::vector<int> bind = IdList(FieldText(request, "addOrgIds"));
    const std::vector<int> unbind = IdList(FieldText(request, "delOrgIds"));
    return context.model.write([&](ModelData& data) {
        if (!data.users.find(treasurer)) return Failure(1004, "用户不存在");
        // Both lists are checked in full before the first change, so one company out of reach
        // refuses the request with no operator added or removed.
        for (int orgId : bind)
            if (!WorksOn(data, me, orgId)) return NotAllowed();
        for (int orgId : unbind)
            if (!WorksOn(data, me, orgId)) return NotAllowed();
        // The result of find is used unchecked because WorksOn was true for these ids in this same
        // write, which it is only for a company that exists.
        for (int orgId : bind) data.companies.find(orgId)->operators.insert(treasurer);
        // Removal runs last, so a company named in both lists ends up without this operator.
        for (int orgId : unbind) data.companies.find(orgId)->operators.erase(treasurer);
        return Success();
    });
}

Reply SelOrgSetups(const RecordedRequest& request, ServiceContext& context)
{
    auto gate = SignedInUser(request, context);
    if (auto* refusal = std::get_if<Reply>(&gate)) return *refusal;
    const User& me = std::get<User>(gate);
    // The uid sent must be that of the signed-in user; the list itself is built from the user the
    // gate returned.
    if (FieldInt(request, "uid") != me.uid) return NotAllowed();
    return context.model.read([&](const ModelData& data) {
        QJsonArray list;
        for (const Company* company : model::CompaniesOf(data, me)) {
            QJsonObject item = model::CompanyObject(*company, nullptr);
            // The answer carries no operator entry, which is why no users are passed to
            // CompanyObject above.
            item.remove("operator");
            list.append(item);
        }
        return Success(list);
    });
}

Reply DelOrgSetups(const RecordedRequest& request, ServiceContext& context)
{
    auto gate = UserWithRole(request, context, {model::kRoleSuperAdmin, model::kRoleFinance});
    if (auto* refusal = std::get_if<Reply>(&gate)) return *refusal;
    const User& me = std::get<User>(gate);
    const int orgId = FieldInt(request, "orgId");
    const int setId = FieldInt(request, "setId");
    return context.model.write([&](ModelData& data) {
        if (!WorksOn(data, me, orgId)) return NotAllowed();
        Company* company = data.companies.find(orgId);
        // A setId of 0 means the company has no set, so a request with 0 never matches. The id
        // sent must be the one linked now; a request naming an earlier set is refused and leaves
        // the current one alone.
        if (!company || company->setId == 0 || company->setId != setId) return Failure(1014, "设置不存在");
        // The set is removed while the company still holds its id, and the link is cleared in the
        // same write, so no reader finds this company pointing to a removed set.
        data.settingsSets.remove(company->setId);
        company->setId = 0;
        return Success();
    });
}

}  // namespace

// The handlers are local to the unnamed namespace and are reached through the paths added here, so
// a new one needs its line in this list.
STANDIN_HANDLER_FAMILY(Companies)
{
    router.add("/agent/org/getOrgs", GetOrgs);
    router.add("/agent/org/addOrg", AddOrg);
    router.add("/agent/org/updateOrg", UpdateOrg);
    router.add("/agent/org/deleteOrg", DeleteOrg);
    router.add("/agent/org/assignOrg", AssignOrg);
    router.add("/setups/selOrgSetups", SelOrgSetups);
    router.add("/setups/delOrgSetups", DelOrgSetups);
}

}  // namespace standin
