#pragma once
// An invoice's one fee type, wherever it is shown, summed up or sent.

#include "foundation/CGlobalConfig.h"
#include "foundation/FeeTypeInfo.h"
#include "foundation/InvoiceInfo.h"

#include <vector>

// The name of the first of these fee types with a rule matching the invoice; "其他费" when none does.
QString FeeTypeByRules(const InvoiceInfo& invoice, const std::vector<FeeTypeInfo>& feeTypes);

// The invoice's fee type: the one chosen for it, else the one these fee-type rules file it under.
// Workers pass the copy of the rules their job took when it started.
inline QString FeeTypeOf(const InvoiceInfo& invoice, const std::vector<FeeTypeInfo>& feeTypes)
{
    return invoice.costType.isEmpty() ? FeeTypeByRules(invoice, feeTypes) : invoice.costType;
}

// As above with the company's fee types of the settings set read last. GUI thread only: the
// settings set is written there.
inline QString FeeTypeOf(const InvoiceInfo& invoice)
{
    return FeeTypeOf(invoice, theConfig.m_vecFeeType);
}
