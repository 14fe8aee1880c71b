#pragma once
// Which invoices an export template lets into its workbook. The template names invoice type
// codes ("1,3,14") and goods words ("办公#电脑"): an invoice passes when its type is one of the
// codes; for the VAT kinds 1, 2, 4, 10 and 11 one of its goods rows must also name a good that
// contains a goods word (any row with goods when there are no words). Any thread.

#include "foundation/InvoiceInfo.h"

#include <QString>
#include <vector>

// The invoices that pass, in their order; each at most once.
std::vector<InvoiceInfo> InvoicesPassingTemplate(const std::vector<InvoiceInfo>& invoices, const QString& exportRules,
                                                 const QString& invTypeList);
// The places (from 0, ascending) of the invoices the template leaves out.
std::vector<size_t> InvoicesLeftOutByTemplate(const std::vector<InvoiceInfo>& invoices, const QString& exportRules,
                                              const QString& invTypeList);
