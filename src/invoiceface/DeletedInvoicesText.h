#pragma once
// What a question before a deletion says of the invoices it would delete: how many, and how many
// of each kind, in the order the kinds first appear ("将删除 3 张：火车票 2 张、增值税普通发票 1 张。").

#include "foundation/InvoiceInfo.h"

#include <QString>

#include <vector>

QString DeletedInvoicesText(const std::vector<InvoiceInfo>& invoices);
