#include "review/ReviewDecisionTexts.h"

#include "webservice/OrderedJsonWriter.h"

namespace {

constexpr int kRejectedState = 3;
constexpr int kPassedState = 4;

}  // namespace

QString InvoiceDecisionsJson(const std::vector<InvoiceInfo>& records)
{
    OrderedJsonObject decisions;
    for (const InvoiceInfo& record : records) {
        if (record.reimbursementStateCode == kRejectedState || record.reimbursementStateCode == kPassedState)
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
