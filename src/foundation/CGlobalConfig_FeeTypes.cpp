// Sorting an invoice into the fee types of the settings set.
#include "foundation/CGlobalConfig.h"

#include "foundation/FeeTypeChoices.h"
#include "foundation/InvoiceFeeType.h"

#include <cstdlib>

namespace {

const QString kInvoiceTypeRule = QStringLiteral("发票类型");

// One matching value is enough. An invoice type rule compares numbers, so "10" fits only code 10,
// whereas other rules look for the value inside a field's text, where "10" also fits "2100".
bool RuleMatches(const FeeRuleInfo& rule, const InvoiceInfo& invoice)
{
    for (const QString& value : rule.fieldValue) {
        if (rule.name == kInvoiceTypeRule) {
            if (std::atoi(value.toLatin1().constData()) == invoice.invoiceTypeCode) return true;
            continue;
        }
        for (const InvFieldInfo& field : invoice.val)
            if (field.FieldName == rule.name && field.strValue.contains(value)) return true;
    }
    return false;
}

}  // namespace

QString FeeTypeByRules(const InvoiceInfo& invoice, const std::vector<FeeTypeInfo>& feeTypes)
{
    // The order of the fee types decides: when several would match, the first one wins, and one
    // matching rule suffices.
    for (const FeeTypeInfo& feeType : feeTypes)
        for (const FeeRuleInfo& rule : feeType.rules)
            if (RuleMatches(rule, invoice)) return feeType.name;
    return kCatchAllFeeType;
}

QString CGlobalConfig::GetInvoiceFeeType(const InvoiceInfo& invoice) const
{
    return FeeTypeByRules(invoice, m_vecFeeType);
}
