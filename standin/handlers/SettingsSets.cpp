// Settings sets of the organisations: switches, black lists, fee types and export templates.
#include "standin/HandlerFamily.h"
#include "standin/ServiceGate.h"
#include "standin/handlers/BillingHelpers.h"
#include "standin/model/Roles.h"
#include "standin/model/ServiceModel.h"

#include <QJsonDocument>

namespace standin {

namespace {

using model::ModelData;
using model::SettingsSet;
using model::User;

// Reads and changes the settings that companies refer to by setId, along with the export templates
// kept in the same table. Reading needs a signed-in user, while changes go through SettingsEditor,
// which asks for a role; both then test with WorksOn or CompaniesOf which organisations the user
// may touch. Switches are stored as numbers under their request names, and SetObject turns some of
// them into booleans for the reply. SelInvoiceSetups creates a missing settings set, so a client
// that starts there gets the setId the update requests need.
const char* const kCheckSwitches[] = {"disHead", "openOrgBlacklist", "openGoodsBlacklist", "redChapterDetection",
                                      "repeatEntry", "openCheckLaw", "falsePrint"};
// The second group of switches, written by its own request. UpdateSwitches changes one group at a
// time and leaves the other alone.
const char* const kInputSwitches[] = {"openVersuccessClear", "openVererrorAgain", "payeeSwitch", "subsidyTicket",
                                      "returnVoucher"};
// These names also stand in one of the two lists above, which is where they are stored and first
// put into the reply. A name listed only here would always be sent as false.
const char* const kBooleanSwitches[] = {"openCheckLaw", "falsePrint", "returnVoucher"};

// The settings set the request names, when the user may change it.
SettingsSet* EditableSet(ModelData& data, const User& me, int setId)
{
    // An unknown set and a set of a foreign organisation both give null, so callers answer
    // NotAllowed in either case.
    SettingsSet* set = data.settingsSets.find(setId);
    return set && WorksOn(data, me, set->orgId) ? set : nullptr;
}

// Builds the reply in three passes over the name lists, so a switch added to a list is sent
// without further change here.
QJsonObject SetObject(const SettingsSet& set)
{
    QJsonObject object{{"setId", set.setId},
                       {"orgId", set.orgId},
                       {"orgBlacklist", Q(set.orgBlacklist)},
                       {"goodsBlacklist", Q(set.goodsBlacklist)},
                       {"checkCrossYear", Q(set.checkCrossYear)},
                       {"feeTypelist", Q(set.feeTypelist)}};
    // A switch that was never saved is sent as 0. The count test is needed because at() throws for
    // a missing key, and the const map has no operator[].
    for (const char* name : kCheckSwitches) object.insert(name, set.switches.count(name) ? set.switches.at(name) : 0);
    for (const char* name : kInputSwitches) object.insert(name, set.switches.count(name) ? set.switches.at(name) : 0);
    // Has to run after the two loops above, since it reads their numbers back from the object and
    // replaces them: a stored falsePrint of 1 goes in as 1 and leaves as true.
    for (const char* name : kBooleanSwitches) object.insert(name, object.value(name).toInt() != 0);
    return object;
}

// Leaves the calling handler with the refusal if the gate gives a Reply, otherwise names the user
// "me". It expands to several statements and declares gate and me, so it fits once per scope and
// not as the body of an unbraced if. The reference stays valid because gate lives as long as that
// scope.
#define STANDIN_GATE(call)                                              \
    auto gate = call;                                                   \
    if (auto* refusal = std::get_if<Reply>(&gate)) return *refusal;     \
    const User& me = std::get<User>(gate)

// The gate of the handlers that change settings. It tests the role only; whether the user works on
// the organisation concerned is asked later, inside the model callback.
std::variant<User, Reply> SettingsEditor(const RecordedRequest& request, ServiceContext& context)
{
    return UserWithRole(request, context, {model::kRoleSuperAdmin, model::kRoleFinance});
}

// Takes write access although it answers a query, because a company without a settings set is
// given one on the way.
Reply SelInvoiceSetups(const RecordedRequest& request, ServiceContext& context)
{
    STANDIN_GATE(SignedInUser(request, context));
    const int orgId = FieldInt(request, "orgId");
    return context.model.write([&](ModelData& data) {
        if (!WorksOn(data, me, orgId)) return NotAllowed();
        model::Company* company = data.companies.find(orgId);
        if (!company) return Failure(1011, "企业不存在");
        SettingsSet* set = data.settingsSets.find(company->setId);
        if (!set) {
            // A company without a settings set gets an empty one, as a new company does on the service.
            SettingsSet fresh;
            fresh.orgId = orgId;
            company->setId = data.settingsSets.add(fresh);
            // The local fresh ends with this block, so the set is looked up again under its new id
            // to get the record in the table. The company already refers to that id, and the next
            // request finds the same set.
            set = data.settingsSets.find(company->setId);
        }
        return Success(SetObject(*set));
    });
}

// Writes every switch of the chosen group, not just those that changed, so the request is expected
// to carry the whole group.
Reply UpdateSwitches(const RecordedRequest& request, ServiceContext& context, bool checkSwitches)
{
    STANDIN_GATE(SettingsEditor(request, context));
    return context.model.write([&](ModelData& data) {
        SettingsSet* set = EditableSet(data, me, FieldInt(request, "setId"));
        if (!set) return NotAllowed();
        if (checkSwitches) {
            // The same name serves as request field and as map key, so renaming an entry in the
            // list would cut it off from values already stored.
            for (const char* name : kCheckSwitches) set->switches[name] = FieldInt(request, name);
            // This setting is text and so has a member of its own beside the numeric switches. It
            // is saved together with the check switches only.
            set->checkCrossYear = FieldText(request, "checkCrossYear");
        } else {
            for (const char* name : kInputSwitches) set->switches[name] = FieldInt(request, name);
        }
        return Success();
    });
}

// One handler for the three text settings: key names the request field and member the field of the
// set that receives it, so the two must be passed as a matching pair.
Reply UpdateText(const RecordedRequest& request, ServiceContext& context, const char* key,
                 std::string SettingsSet::*member)
{
    STANDIN_GATE(SettingsEditor(request, context));
    return context.model.write([&](ModelData& data) {
        SettingsSet* set = EditableSet(data, me, FieldInt(request, "setId"));
        if (!set) return NotAllowed();
        const std::string text = FieldText(request, key);
        // Only the fee types must be a JSON array; the black lists are stored as they come. An
        // empty array passes, while empty text or a JSON object is refused, and the old list stays
        // because the test comes before the assignment.
        if (member == &SettingsSet::feeTypelist && !QJsonDocument::fromJson(QByteArray::fromStdString(text)).isArray())
            return Failure(1016, "费用类型格式错误");
        set->*member = text;
        return Success();
    });
}

// Renames a fee type in the sets of all companies of the user, not in a single set, so the request
// needs no setId.
Reply UpdateFeeType(const RecordedRequest& request, ServiceContext& context)
{
    STANDIN_GATE(SettingsEditor(request, context));
    const std::string oldName = FieldText(request, "oldName");
    const std::string newName = FieldText(request, "newName");
    if (newName.empty()) return Failure(1017, "费用类型名称不能为空");
    return context.model.write([&](ModelData& data) {
        for (const model::Company* company : model::CompaniesOf(data, me)) {
            // A company whose setId leads to no set is skipped; unlike SelInvoiceSetups, nothing
            // is created here.
            if (SettingsSet* set = data.settingsSets.find(company->setId))
                set->feeTypelist = model::SettingsSetTable::RenameFeeType(set->feeTypelist, oldName, newName);
        }
        return Success();
    });
}

Reply GetFeeType(const RecordedRequest& request, ServiceContext& context)
{
    STANDIN_GATE(SignedInUser(request, context));
    return context.model.read([&](const ModelData& data) {
        const SettingsSet* set = data.settingsSets.find(FieldInt(request, "setId"));
        // The null test has to come first, as the permission check reads the organisation from the
        // set.
        if (!set || !WorksOn(data, me, set->orgId)) return NotAllowed();
        QJsonArray names;
        for (const std::string& name : model::SettingsSetTable::FeeTypeNames(set->feeTypelist)) names.append(Q(name));
        return Success(names);
    });
}

// Gives the templates offered to an organisation for one isWhat value. The orgId in each entry
// lets the client tell shared templates, which have 0, from the organisation's own.
Reply GetTemplate(const RecordedRequest& request, ServiceContext& context)
{
    STANDIN_GATE(SignedInUser(request, context));
    const int orgId = FieldInt(request, "orgId");
    const int isWhat = FieldInt(request, "isWhat");
    return context.model.read([&](const ModelData& data) {
        if (!WorksOn(data, me, orgId)) return NotAllowed();
        QJsonArray list;
        for (const model::ExportTemplate& item : data.settingsSets.templatesOffered(orgId, isWhat))
            list.append(QJsonObject{{"id", item.id},
                                    {"orgId", item.orgId},
                                    {"isWhat", item.isWhat},
                                    {"name", Q(item.name)},
                                    {"invTypeList", Q(item.invTypeList)},
                                    {"template", Q(item.templateText)},
                                    {"isByGoodsExport", item.isByGoodsExport != 0},
                                    {"exportRules", Q(item.exportRules)}});
        return Success(list);
    });
}

// Saves a new template when id is 0 and otherwise replaces an existing one.
Reply UpdateExpTemplate(const RecordedRequest& request, ServiceContext& context)
{
    STANDIN_GATE(SettingsEditor(request, context));
    model::ExportTemplate item;
    item.id = FieldInt(request, "id");
    item.orgId = FieldInt(request, "orgId");
    item.isWhat = FieldInt(request, "isWhat");
    item.name = FieldText(request, "name");
    item.invTypeList = FieldText(request, "invTypeList");
    item.templateText = FieldText(request, "template");
    item.isByGoodsExport = FieldInt(request, "isByGoodsExport");
    item.exportRules = FieldText(request, "exportRules");
    if (item.name.empty()) return Failure(1018, "模板名称不能为空");
    return context.model.write([&](ModelData& data) {
        if (!WorksOn(data, me, item.orgId)) return NotAllowed();
        // For id 0 there is no earlier record to compare with, so the permission check on the
        // given organisation is enough.
        if (item.id != 0) {
            const model::ExportTemplate* existing = data.settingsSets.findTemplate(item.id);
            // Tested before the owner, so that a shared template gets its own message instead of
            // being reported as missing.
            if (existing && existing->orgId == 0) return Failure(1020, "共享模板不可修改");
            // The owner must equal the organisation in the request, the one WorksOn was asked
            // about. This also keeps an edit from moving a template to another organisation.
            if (!existing || existing->orgId != item.orgId) return Failure(1019, "模板不存在");
        }
        data.settingsSets.saveTemplate(item);
        return Success();
    });
}

Reply DelTemplate(const RecordedRequest& request, ServiceContext& context)
{
    STANDIN_GATE(SettingsEditor(request, context));
    const int orgId = FieldInt(request, "orgId");
    const int id = FieldInt(request, "id");
    return context.model.write([&](ModelData& data) {
        const model::ExportTemplate* existing = data.settingsSets.findTemplate(id);
        if (existing && existing->orgId == 0) return Failure(1020, "共享模板不可删除");
        // Once this has passed, orgId is the template's real owner, so the permission check that
        // follows covers the template itself and not just a number from the request.
        if (!existing || existing->orgId != orgId) return Failure(1019, "模板不存在");
        if (!WorksOn(data, me, orgId)) return NotAllowed();
        data.settingsSets.removeTemplate(id);
        return Success();
    });
}

}  // namespace

// Handlers with extra parameters are wrapped in lambdas that fix those values, so each path
// settles which switch group or text field it changes.
STANDIN_HANDLER_FAMILY(SettingsSets)
{
    router.add("/setups/selInvoiceSetups", SelInvoiceSetups);
    router.add("/setups/updVerInvoiceSetups",
               [](const RecordedRequest& request, ServiceContext& context) { return UpdateSwitches(request, context, true); });
    router.add("/setups/updInputInvoiceSetups",
               [](const RecordedRequest& request, ServiceContext& context) { return UpdateSwitches(request, context, false); });
    router.add("/setups/updorgBlacklist", [](const RecordedRequest& request, ServiceContext& context) {
        return UpdateText(request, context, "orgBlacklist", &SettingsSet::orgBlacklist);
    });
    router.add("/setups/updgoodsBlacklist", [](const RecordedRequest& request, ServiceContext& context) {
        return UpdateText(request, context, "goodsBlacklist", &SettingsSet::goodsBlacklist);
    });
    router.add("/setups/updfeeTypelist", [](const RecordedRequest& request, ServiceContext& context) {
        return UpdateText(request, context, "feeTypelist", &SettingsSet::feeTypelist);
    });
    router.add("/setups/updateFeeType", UpdateFeeType);
    router.add("/invoicereim/getFeeType", GetFeeType);
    router.add("/setups/getTemplate", GetTemplate);
    router.add("/setups/updateExpTemplate", UpdateExpTemplate);
    router.add("/setups/delTemplate", DelTemplate);
}

}  // namespace standin
