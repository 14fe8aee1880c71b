#pragma once
// How one job orders a bill's invoices, taken whole on the GUI thread when the job starts: the
// sort fields with their orders, and a copy of the fee-type rules that file an invoice without
// a fee type of its own (a sort by 费用类型 needs them). The worker sorts with this copy alone,
// so a settings set read meanwhile changes the order of the next job, never that of a running one.

#include "foundation/FeeTypeInfo.h"

#include <QString>

#include <map>
#include <vector>

struct InvoiceOrdering {
    std::map<QString, int> fields;      // field name → order (non-zero ascending)
    std::vector<FeeTypeInfo> feeTypes;  // the settings set's fee types with their rules
};
