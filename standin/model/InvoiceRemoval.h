#pragma once
// Invoices deleted for good, and the bills they leave: an invoice of a bill never goes alone,
// the bill's records go with it, so no bill is left naming invoices it no longer holds.

#include "standin/model/ServiceModel.h"

#include <vector>

namespace standin::model {

// Removes the records and, for each that belongs to a bill, every other record of that bill
// (invoices and attachment records); each bill that lost records then states what it holds.
// Ids of no record are passed over.
void RemoveInvoicesWithTheirBills(ModelData& data, const std::vector<int>& invIds);

// The bill's stored count and money (and, for a travel bill left without invoices, its travel
// figures) become those of the records it holds, as a submission of them would state them.
void RestateBillFigures(ModelData& data, Bill& bill);

}  // namespace standin::model
