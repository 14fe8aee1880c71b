#pragma once
// The card of the scan-and-compare bill pane for one invoice of the bill.

#include "foundation/FeeTypeInfo.h"
#include "foundation/InvFieldInfo.h"
#include "foundation/InvoiceInfo.h"
#include "foundation/ScanCardInfo.h"

#include <vector>

// Attachment records (type 101) get no card.
bool HasBillCard(const InvoiceInfo& invoice);

// The type name comes from the dictionary (empty when the code is unknown); seller, name and
// print number from the record's fields with those service keys (empty when missing). The card
// goes into the group of the fee type the bill's invoice lists show: an invoice without a fee
// type of its own (entered by hand) is filed by these fee-type rules.
ScanCardInfo BillCardFromInvoice(const InvoiceInfo& invoice, const std::vector<InvTypeInfo>& invoiceTypes,
                                 const std::vector<FeeTypeInfo>& feeTypes);
