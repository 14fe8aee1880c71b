#include "standin/model/ModelSnapshot.h"

#include "standin/model/BillingJson.h"
#include "standin/model/RecordText.h"

#include <QJsonArray>

#include <algorithm>

namespace standin::model {

namespace {

constexpr int kFormat = 1;

QJsonArray Texts(const std::set<std::string>& items)
{
    QJsonArray list;
    for (const std::string& item : items) list.append(Q(item));
    return list;
}

std::set<std::string> TextSet(const QJsonValue& value)
{
    std::set<std::string> items;
    for (const QJsonValue& item : value.toArray()) items.insert(item.toString().toStdString());
    return items;
}

}  // namespace

QJsonObject Snapshot(const ModelData& data)
{
    QJsonArray companies;
    std::vector<Department> allDepartments;
    for (const Company* c : data.companies.all()) {
        QJsonArray operators;
        for (int uid : c->operators) operators.append(uid);
        companies.append(QJsonObject{{"orgId", c->orgId}, {"parentId", c->parentId}, {"setId", c->setId},
                                     {"orgName", Q(c->orgName)}, {"dutyNo", Q(c->dutyNo)}, {"address", Q(c->address)},
                                     {"mobile", Q(c->mobile)}, {"openingBank", Q(c->openingBank)},
                                     {"accountNo", Q(c->accountNo)}, {"mome", Q(c->mome)},
                                     {"createTime", Q(c->createTime)}, {"operators", operators}});
        for (const Department& d : data.companies.departmentsOf(c->orgId)) allDepartments.push_back(d);
    }
    std::sort(allDepartments.begin(), allDepartments.end(),
              [](const Department& a, const Department& b) { return a.depId < b.depId; });
    QJsonArray departments;
    for (const Department& d : allDepartments) {
        departments.append(QJsonObject{{"depId", d.depId}, {"orgId", d.orgId}, {"name", Q(d.name)},
                                       {"createTime", Q(d.createTime)}});
    }
    QJsonArray users;
    for (const User* u : data.users.all()) {
        users.append(QJsonObject{{"uid", u->uid}, {"name", Q(u->name)}, {"mobile", Q(u->mobile)},
                                 {"password", Q(u->password)}, {"email", Q(u->email)}, {"userRole", Q(u->userRole)},
                                 {"orgId", u->orgId}, {"depId", u->depId}, {"createTime", Q(u->createTime)},
                                 {"quota", Q(u->quota)}, {"payee", Q(u->payee)}, {"accountNo", Q(u->accountNo)},
                                 {"openingBank", Q(u->openingBank)}});
    }
    QJsonArray invoices;
    for (const Invoice* invoice : data.invoices.all()) invoices.append(InvoiceRecord(*invoice));
    QJsonArray bills;
    for (const Bill* bill : data.bills.all()) bills.append(BillRecord(*bill));
    QJsonArray scans;
    for (const ScanPage* page : data.scans.all()) scans.append(ScanPageRecord(*page));
    // Settings sets by the companies that name them; templates of every kind a page asks for.
    QJsonArray sets;
    QJsonArray templates;
    std::set<int> seenSets;
    const auto appendTemplates = [&](int orgId) {
        for (int isWhat = 0; isWhat <= 3; ++isWhat) {
            for (const ExportTemplate& t : data.settingsSets.templatesOf(orgId, isWhat)) {
                templates.append(QJsonObject{{"id", t.id}, {"orgId", t.orgId}, {"isWhat", t.isWhat}, {"name", Q(t.name)},
                                             {"invTypeList", Q(t.invTypeList)}, {"templateText", Q(t.templateText)},
                                             {"isByGoodsExport", t.isByGoodsExport}, {"exportRules", Q(t.exportRules)}});
            }
        }
    };
    appendTemplates(0);  // the shared ones
    for (const Company* c : data.companies.all()) {
        if (const SettingsSet* set = data.settingsSets.find(c->setId); set && seenSets.insert(set->setId).second) {
            QJsonObject switches;
            for (const auto& [name, value] : set->switches) switches.insert(Q(name), value);
            sets.append(QJsonObject{{"setId", set->setId}, {"orgId", set->orgId}, {"switches", switches},
                                    {"checkCrossYear", Q(set->checkCrossYear)}, {"orgBlacklist", Q(set->orgBlacklist)},
                                    {"goodsBlacklist", Q(set->goodsBlacklist)}, {"feeTypelist", Q(set->feeTypelist)}});
        }
        appendTemplates(c->orgId);
    }
    const QJsonObject rules{{"sellerBlacklist", Texts(data.checkRules.sellerBlacklist)},
                            {"goodsBlacklist", Texts(data.checkRules.goodsBlacklist)},
                            {"repeatEntry", data.checkRules.repeatEntry},
                            {"crossYear", data.checkRules.crossYear}};
    return QJsonObject{{"format", kFormat}, {"companies", companies}, {"departments", departments},
                       {"users", users},    {"invoices", invoices},   {"bills", bills},
                       {"scans", scans},    {"checkRules", rules}, {"settingsSets", sets},
                       {"templates", templates}};
}

bool Restore(const QJsonObject& snapshot, ModelData& data)
{
    if (snapshot.value("format").toInt() != kFormat) return false;
    data.companies = CompanyTable();
    data.users = UserTable();
    data.invoices = InvoiceTable();
    data.bills = BillTable();
    data.scans = ScanTable();
    data.settingsSets = SettingsSetTable();
    for (const QJsonValue& value : snapshot.value("companies").toArray()) {
        const QJsonObject r = value.toObject();
        Company c;
        c.orgId = r.value("orgId").toInt();
        c.parentId = r.value("parentId").toInt();
        c.setId = r.value("setId").toInt();
        c.orgName = S(r, "orgName");
        c.dutyNo = S(r, "dutyNo");
        c.address = S(r, "address");
        c.mobile = S(r, "mobile");
        c.openingBank = S(r, "openingBank");
        c.accountNo = S(r, "accountNo");
        c.mome = S(r, "mome");
        c.createTime = S(r, "createTime");
        for (const QJsonValue& uid : r.value("operators").toArray()) c.operators.insert(uid.toInt());
        if (c.orgId > 0) data.companies.add(c);
    }
    // Departments get their ids in creation order; they are recreated in id order so that the
    // ids users refer to stay the same.
    for (const QJsonValue& value : snapshot.value("departments").toArray()) {
        const QJsonObject r = value.toObject();
        data.companies.departmentNamed(r.value("orgId").toInt(), S(r, "name"), S(r, "createTime"));
    }
    for (const QJsonValue& value : snapshot.value("users").toArray()) {
        const QJsonObject r = value.toObject();
        User u;
        u.uid = r.value("uid").toInt();
        u.name = S(r, "name");
        u.mobile = S(r, "mobile");
        u.password = S(r, "password");
        u.email = S(r, "email");
        u.userRole = S(r, "userRole");
        u.orgId = r.value("orgId").toInt();
        u.depId = r.value("depId").toInt();
        u.createTime = S(r, "createTime");
        u.quota = r.contains("quota") ? S(r, "quota") : "{}";
        u.payee = S(r, "payee");
        u.accountNo = S(r, "accountNo");
        u.openingBank = S(r, "openingBank");
        if (u.uid > 0) data.users.add(u);
    }
    for (const QJsonValue& value : snapshot.value("invoices").toArray()) {
        Invoice invoice = InvoiceFromRecord(value.toObject());
        if (invoice.invId > 0) data.invoices.add(invoice);
    }
    for (const QJsonValue& value : snapshot.value("bills").toArray()) {
        Bill bill = BillFromRecord(value.toObject());
        if (bill.bid > 0) data.bills.add(bill);
    }
    for (const QJsonValue& value : snapshot.value("scans").toArray()) {
        ScanPage page = ScanPageFromRecord(value.toObject());
        if (page.scanId > 0) data.scans.add(page);
    }
    for (const QJsonValue& value : snapshot.value("settingsSets").toArray()) {
        const QJsonObject r = value.toObject();
        SettingsSet set;
        set.setId = r.value("setId").toInt();
        set.orgId = r.value("orgId").toInt();
        const QJsonObject switches = r.value("switches").toObject();
        for (auto it = switches.begin(); it != switches.end(); ++it) set.switches[it.key().toStdString()] = it.value().toInt();
        set.checkCrossYear = S(r, "checkCrossYear");
        set.orgBlacklist = S(r, "orgBlacklist");
        set.goodsBlacklist = S(r, "goodsBlacklist");
        set.feeTypelist = r.contains("feeTypelist") ? S(r, "feeTypelist") : kBuiltInFeeTypes;
        if (set.setId > 0) data.settingsSets.add(set);
    }
    std::set<int> seenTemplates;
    for (const QJsonValue& value : snapshot.value("templates").toArray()) {
        const QJsonObject r = value.toObject();
        ExportTemplate t;
        t.id = r.value("id").toInt();
        t.orgId = r.value("orgId").toInt();
        t.isWhat = r.value("isWhat").toInt(1);
        t.name = S(r, "name");
        t.invTypeList = S(r, "invTypeList");
        t.templateText = S(r, "templateText");
        t.isByGoodsExport = r.value("isByGoodsExport").toInt();
        t.exportRules = S(r, "exportRules");
        if (t.id > 0 && seenTemplates.insert(t.id).second) data.settingsSets.saveTemplate(t);
    }
    const QJsonObject rules = snapshot.value("checkRules").toObject();
    data.checkRules.sellerBlacklist = TextSet(rules.value("sellerBlacklist"));
    data.checkRules.goodsBlacklist = TextSet(rules.value("goodsBlacklist"));
    data.checkRules.repeatEntry = rules.value("repeatEntry").toBool(true);
    data.checkRules.crossYear = rules.value("crossYear").toBool(true);
    return true;
}

}  // namespace standin::model
