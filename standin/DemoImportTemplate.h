#pragma once
// The purchase-invoice import template the demo service offers under "/download/invoiceTemplate":
// a small .xlsx with the note row and the column headings.

#include <string>

namespace standin {

// The workbook's bytes; empty when it could not be written.
std::string DemoImportTemplateXlsx();

}  // namespace standin
