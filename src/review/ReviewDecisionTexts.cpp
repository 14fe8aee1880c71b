#include "review/ReviewDecisionTexts.h"
#include "foundation/BillStates.h"

#include "webservice/OrderedJsonWriter.h"

QString InvoiceDecisionsJson(const std::vector<InvoiceInfo>& records)
{
    OrderedJsonObject decisions;
    for (const InvoiceInfo& record : records) {
        if (record.reimbursementStateCode == billstate::kRejectedState || record.reimbursementStateCode == billstate::kPassedState)
            decisions.add(std::to_string(record.invId), record.rejectInfo);
    }
    return decisions.isEmpty() ? QString() : decisions.toQString();
}

QString BillRejectionJson(const QString& reason)
{
    return OrderedJsonObject().add("fee", OrderedJsonObject()).add("bill", reason).toQString();
}

int ExamineType(bool scanReviewed, bool invoiceReviewed)
{
    if (!scanReviewed)
        return 0;
    return invoiceReviewed ? 2 : 1;
}
