/*
 * Each question about a company follows the same path: company, then its setId, then the settings
 * set. Any missing step means there is no set, and each function has its own answer for that: the
 * service-wide rules, no payee data, or an empty fee type list. Nothing is cached, so a changed
 * settings set takes effect on the next call.
 */
#include "standin/model/CompanyCheckRules.h"

#include "standin/model/InvoiceKinds.h"
#include "standin/model/ProgramRecord.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace standin::model {

namespace {

// Splits at commas and drops surrounding blanks and repeats: "烟草, 酒类,烟草" gives the two entries 烟草
// and 酒类.
std::set<std::string> Entries(const std::string& commaList)
{
    std::set<std::string> entries;
    for (const QString& entry : QString::fromStdString(commaList).split(',', Qt::SkipEmptyParts))
        entries.insert(entry.trimmed().toStdString());
    return entries;
}

// A switch that the set doesn't mention counts as off.
int Switch(const SettingsSet& set, const char* name)
{
    const auto it = set.switches.find(name);
    return it == set.switches.end() ? 0 : it->second;
}

}  // namespace

CheckRules RulesFor(const ModelData& data, int orgId, const QDate& today)
{
    const Company* company = data.companies.find(orgId);
    const SettingsSet* set = company && company->setId ? data.settingsSets.find(company->setId) : nullptr;
    if (!set) return data.checkRules;
    CheckRules rules;
    // A list is copied only when its switch is on, so a filled list with the switch off blocks
    // nothing.
    if (Switch(*set, "openOrgBlacklist")) rules.sellerBlacklist = Entries(set->orgBlacklist);
    if (Switch(*set, "openGoodsBlacklist")) rules.goodsBlacklist = Entries(set->goodsBlacklist);
    rules.repeatEntry = Switch(*set, "repeatEntry") != 0;
    // "MM-DD": last year's invoices are taken without a warning until that day of the year.
    const QDate cutOff = QDate::fromString(QString::number(today.year()) + "-" + QString::fromStdString(set->checkCrossYear),
                                           QStringLiteral("yyyy-MM-dd"));
    // The cut-off day itself is still free of the warning: with "01-31", 31 January 2026 gives
    // false and 1 February 2026 gives true. Text that forms no valid date leaves the rule off.
    rules.crossYear = cutOff.isValid() && today > cutOff;
    return rules;
}

bool CarriesPayeeData(const ModelData& data, int orgId)
{
    const Company* company = data.companies.find(orgId);
    const SettingsSet* set = company && company->setId ? data.settingsSets.find(company->setId) : nullptr;
    return set && Switch(*set, "payeeSwitch") != 0;
}

std::string FeeTypeOf(const ModelData& data, const Invoice& invoice)
{
    const Company* company = data.companies.find(invoice.orgId);
    const SettingsSet* set = company && company->setId ? data.settingsSets.find(company->setId) : nullptr;
    return FeeTypeByProgramRules(invoice, data.reference, set ? set->feeTypelist : std::string());
}

std::string KindName(const ModelData& data, int code)
{
    // The first dictionary entry with the code decides; the built-in name is used only when none
    // matches.
    for (const QJsonValue& type : data.reference.invoiceTypes) {
        if (type.toObject().value("invoiceType").toInt() == code)
            return type.toObject().value("invoiceTypeCn").toString().toStdString();
    }
    return InvoiceKindName(code);
}

}  // namespace standin::model
