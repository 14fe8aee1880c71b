#pragma once
// The deductible tax of an invoice as the detail table of a bill shows it, worked out from its
// fields by invoice type and the settings set's tax rates.

#include "foundation/InvoiceInfo.h"
#include "foundation/TaxRateItem.h"

#include <QString>
#include <vector>

// Types 1 and 14: the field "totalTax" as stored. With a tax rate for the type (the last entry
// for it decides): 20, 22 and 26 the rate times "amountTax"; 27 the rate times "totalAmount" plus
// "fuelSurcharge"; 10 the tax of the goods lines when the last commodity named is a transport
// service. Otherwise, and for any text that reads "0", "0.0" or "0.00", the text is empty. A
// field given twice counts with its last value.
QString DeductibleTaxText(const InvoiceInfo& invoice, const std::vector<TaxRateItem>& rates);
