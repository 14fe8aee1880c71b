#pragma once
// An invoice's one fee type, wherever it is shown, summed up or sent.

#include "foundation/CGlobalConfig.h"
#include "foundation/InvoiceInfo.h"

// The invoice's fee type: the one chosen for it, else the first of the company's fee types whose
// rule takes it (the settings set read last), "其他费" when none does.
inline QString FeeTypeOf(const InvoiceInfo& invoice)
{
    return invoice.costType.isEmpty() ? theConfig.GetInvoiceFeeType(invoice) : invoice.costType;
}
