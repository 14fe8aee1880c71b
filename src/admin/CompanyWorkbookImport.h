#pragma once
// The rows of a company import workbook, each checked on its own.

#include "admin/ImportRows.h"
#include "foundation/CompanyInfo.h"

#include <optional>
#include <stop_token>

namespace CompanyWorkbookImport {

// Why the company cannot be sent, the first failing check in this order: name, taxpayer number
// present, its pattern, account number digits only; empty when it can.
QString RowFailure(const CompanyInfo& company);

// The company of one row of texts by column (remarks included).
CompanyInfo RowCompany(const QStringList& texts);

// Reads and checks every data row of the workbook; nothing when it cannot be read, with the
// reader's reason (naming the file) in error, or when stop ended the read.
std::optional<ImportRows<CompanyInfo>> Read(const QString& path, QString* error = nullptr, std::stop_token stop = {});

}  // namespace CompanyWorkbookImport
