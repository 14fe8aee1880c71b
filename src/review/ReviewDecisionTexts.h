#pragma once
// The texts a bill's decision sends to the service: the decided invoices with their reasons
// (invoInfo), the bill's rejection (errorInfo) and the review mode (examineType). Both JSON
// texts are compact and keep their member order; every reason is a proper JSON string.

#include "foundation/InvoiceInfo.h"

#include <QString>
#include <vector>

// {"<invId>":"<rejectInfo>",…} for every record rejected (3) or passed (4), in record order;
// the empty string when no record was decided.
QString InvoiceDecisionsJson(const std::vector<InvoiceInfo>& records);
// {"fee":{},"bill":"<reason>"}.
QString BillRejectionJson(const QString& reason);
// 2 after a scan review and a review of single invoices, 1 after a scan review alone, else 0.
int ExamineType(bool scanReviewed, bool invoiceReviewed);
