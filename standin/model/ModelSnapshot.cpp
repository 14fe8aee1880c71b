/*
 * Turns the model's tables and check rules into one JSON document and rebuilds them from it. Most
 * tables go through a QJson tree; companies, departments and users are then spliced as text into
 * the same root object, in front of its closing brace. Restore reads the fields back by key, so a
 * field added to a writer has to be added to its reader as well. It replaces the tables first and
 * then adds the records under their saved ids, except departments, whose ids follow from their
 * order in the document.
 */
#include "standin/model/ModelSnapshot.h"

#include "standin/model/BillingJson.h"
#include "standin/model/RecordText.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace standin::model {

namespace {

// Restore refuses a document that carries any other number.
constexpr int kFormat = 1;

QJsonArray Texts(const std::set<std::string>& items)
{
    QJsonArray list;
    for (const std::string& item : items) list.append(Q(item));
    return list;
}

// A value that is missing or no array gives an empty set, as toArray then returns an empty array;
// repeated texts collapse into one.
std::set<std::string> TextSet(const QJsonValue& value)
{
    std::set<std::string> items;
    for (const QJsonValue& item : value.toArray()) items.insert(item.toString().toStdString());
    return items;
}

// Appends JSON texts to a document without building a JSON tree: the tables that grow with the
// service's use (companies, departments, users) are written this way, a record a line, so that
// keeping a change costs little more than writing the file.
class RecordWriter {
public:
    explicit RecordWriter(QByteArray& out) : m_out(out) {}
    RecordWriter& open()
    {
        m_out.append('{');
        m_first = true;
        return *this;
    }
    void close() { m_out.append('}'); }
    RecordWriter& text(const char* key, const std::string& value)
    {
        name(key);
        Quoted(m_out, value);
        return *this;
    }
    RecordWriter& number(const char* key, int value)
    {
        name(key);
        m_out.append(QByteArray::number(value));
        return *this;
    }
    // Comes out in ascending order whatever the order of insertion: 7 then 3 gives [3,7], and an
    // empty set gives [].
    RecordWriter& numbers(const char* key, const std::set<int>& values)
    {
        name(key);
        m_out.append('[');
        bool first = true;
        for (int value : values) {
            if (!first) m_out.append(',');
            first = false;
            m_out.append(QByteArray::number(value));
        }
        m_out.append(']');
        return *this;
    }

    // A JSON string of UTF-8 text: quotes, backslashes and control characters escaped.
    static void Quoted(QByteArray& out, const std::string& value)
    {
        static const char* const kHex = "0123456789abcdef";
        out.append('"');
        for (const char c : value) {
            // Made unsigned first: where char is signed, the bytes of multi-byte UTF-8 characters
            // are negative and would pass the test for control characters. As unsigned they are
            // 0x80 or more and are copied as they are.
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                out.append('\\').append(c);
            } else if (byte < 0x20) {
                out.append("\\u00").append(kHex[byte >> 4]).append(kHex[byte & 0xF]);
            } else {
                out.append(c);
            }
        }
        out.append('"');
    }

private:
    void name(const char* key)
    {
        if (!m_first) m_out.append(',');
        m_first = false;
        m_out.append('"').append(key).append("\":");
    }

    QByteArray& m_out;
    bool m_first = true;
};

// A member of the document holding one record a line, each written by write.
template <class Items, class Write>
void AppendRecords(QByteArray& out, const char* key, const Items& items, Write write)
{
    // Starts with a comma, so the document must already hold a member and must not yet be closed.
    out.append(",\n    \"").append(key).append("\": [");
    bool first = true;
    for (const auto& item : items) {
        out.append(first ? "\n        " : ",\n        ");
        first = false;
        RecordWriter record(out);
        write(record.open(), item);
        record.close();
    }
    out.append("\n    ]");
}

// Everything but the companies, their departments and the users.
QJsonObject SmallerTables(const ModelData& data)
{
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
            // Nothing filters repeats here: a template handed out by more than one call is written
            // each time, and Restore keeps the first of each id.
            for (const ExportTemplate& t : data.settingsSets.templatesOf(orgId, isWhat)) {
                templates.append(QJsonObject{{"id", t.id}, {"orgId", t.orgId}, {"isWhat", t.isWhat}, {"name", Q(t.name)},
                                             {"invTypeList", Q(t.invTypeList)}, {"templateText", Q(t.templateText)},
                                             {"isByGoodsExport", t.isByGoodsExport}, {"exportRules", Q(t.exportRules)}});
            }
        }
    };
    appendTemplates(0);  // the shared ones
    for (const Company* c : data.companies.all()) {
        // A set is written once however many companies share it, as insert reports true only the
        // first time its id is seen. A setId that leads to no set writes nothing.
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
    // These members are present even when the tables are empty, so the comma that AppendRecords
    // puts first has something to follow.
    return QJsonObject{{"format", kFormat}, {"invoices", invoices}, {"bills", bills},       {"scans", scans},
                       {"checkRules", rules},  {"settingsSets", sets}, {"templates", templates}};
}

}  // namespace

// expectedSize only sizes the buffer, with an eighth on top: 40,000,000 reserves 45,000,000. A
// guess too low costs copying, not correctness.
QByteArray SnapshotText(const ModelData& data, qsizetype expectedSize)
{
    QByteArray text = QJsonDocument(SmallerTables(data)).toJson(QJsonDocument::Indented);
    // Room for the whole document at once: grown step by step, tens of megabytes are copied over
    // and over.
    text.reserve(expectedSize + expectedSize / 8);
    // The smaller tables' document ends with "}" and a line end: the growing tables go in before it.
    text.truncate(text.lastIndexOf('}'));
    while (text.endsWith('\n') || text.endsWith(' ')) text.chop(1);
    const std::vector<const Company*> companies = data.companies.all();
    AppendRecords(text, "companies", companies, [](RecordWriter& r, const Company* c) {
        r.number("orgId", c->orgId).number("parentId", c->parentId).number("setId", c->setId).text("orgName", c->orgName)
            .text("dutyNo", c->dutyNo).text("address", c->address).text("mobile", c->mobile).text("openingBank", c->openingBank)
            .text("accountNo", c->accountNo).text("mome", c->mome).text("createTime", c->createTime).numbers("operators", c->operators);
    });
    std::vector<Department> departments;
    for (const Company* c : companies) {
        for (Department& d : data.companies.departmentsOf(c->orgId)) departments.push_back(std::move(d));
    }
    // Gathered company by company, the departments can be out of id order: with 1 and 3 in one
    // company and 2 in the next they come as 1, 3, 2. Restore does not read their depId and counts
    // on the order alone, so this sort is what keeps the depId of users pointing at the right
    // department.
    std::sort(departments.begin(), departments.end(), [](const Department& a, const Department& b) { return a.depId < b.depId; });
    AppendRecords(text, "departments", departments, [](RecordWriter& r, const Department& d) {
        r.number("depId", d.depId).number("orgId", d.orgId).text("name", d.name).text("createTime", d.createTime);
    });
    AppendRecords(text, "users", data.users.all(), [](RecordWriter& r, const User* u) {
        r.number("uid", u->uid).text("name", u->name).text("mobile", u->mobile).text("password", u->password)
            .text("email", u->email).text("userRole", u->userRole).number("orgId", u->orgId).number("depId", u->depId)
            .text("createTime", u->createTime).text("quota", u->quota).text("payee", u->payee).text("accountNo", u->accountNo)
            .text("openingBank", u->openingBank);
    });
    // Closes the root object again, in place of the brace cut off above.
    text.append("\n}\n");
    return text;
}

QJsonObject Snapshot(const ModelData& data)
{
    // Parsed back from the text rather than built a second way, so both forms come from one
    // writer; the price is building and parsing the full document.
    return QJsonDocument::fromJson(SnapshotText(data)).object();
}

bool Restore(const QJsonObject& snapshot, ModelData& data)
{
    // Checked before anything is emptied, so a refused snapshot leaves the model as it was. A
    // document without a format reads as 0 and is refused too.
    if (snapshot.value("format").toInt() != kFormat) return false;
    // From here on the old records are gone, and pointers into the old tables with them; a list
    // the snapshot lacks leaves its table as newly constructed.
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
        // toInt gives 0 for an id that is missing or no number, so such a record is passed over;
        // the tests on the ids of the other records below do the same.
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
        // A record without the key gets the text of an empty JSON object; one that has the key is
        // read as it stands.
        u.quota = r.contains("quota") ? S(r, "quota") : "{}";
        u.payee = S(r, "payee");
        u.accountNo = S(r, "accountNo");
        u.openingBank = S(r, "openingBank");
        if (u.uid > 0) data.users.add(u);
    }
    for (const QJsonValue& value : snapshot.value("invoices").toArray()) {
        Invoice invoice = InvoiceFromRecord(value.toObject());
        // Passing an id of 0 on would make add hand out a new one, so such a record is dropped.
        // Saved ids also move the table's counter, so later invoices get ids above them.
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
        // Only a record without the key gets the built-in fee types; an empty text under the key
        // stays empty.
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
    // Assigned, not merged: the rules held before are replaced, by empty lists if the snapshot has
    // none.
    data.checkRules.sellerBlacklist = TextSet(rules.value("sellerBlacklist"));
    data.checkRules.goodsBlacklist = TextSet(rules.value("goodsBlacklist"));
    // Both switches count as on when the snapshot does not have them.
    data.checkRules.repeatEntry = rules.value("repeatEntry").toBool(true);
    data.checkRules.crossYear = rules.value("crossYear").toBool(true);
    return true;
}

}  // namespace standin::model
