#pragma once
// Fee types of reimbursement bills and the rules that sort invoices into them.

#include <QString>
#include <vector>

// One rule: an invoice field (by display name, or "发票类型" for the invoice type) and the
// values that select the fee type.
struct FeeRuleInfo
{
    QString name;
    QString fieldKey;  // the service's key of the field; carried, not used for sorting
    std::vector<QString> fieldValue;
};

struct FeeTypeInfo
{
    QString name;
    std::vector<FeeRuleInfo> rules;
};
