#include "review/ReviewDecisionTexts.h"
#include "foundation/BillStates.h"

#include "export/ExportColumnValues.h"
#include "webservice/OrderedJsonWriter.h"

#include <QStringList>

namespace {

// As many names as a question box shows on a line or two; more only make the box wider.
constexpr int kNamedWaiting = 5;

}  // namespace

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

QString WaitingInvoicesQuestion(const std::vector<InvoiceInfo>& records)
{
    QStringList names;
    int waiting = 0;
    for (size_t place = 0; place < records.size(); ++place) {
        if (records[place].reimbursementStateCode != billstate::kWaitingState)
            continue;
        if (++waiting <= kNamedWaiting)
            names << ExportItemName(records[place], static_cast<int>(place));
    }
    const QString question = QStringLiteral("存在待审核发票！");
    if (waiting == 0)
        return question;
    const QString more = waiting > kNamedWaiting ? QStringLiteral(" 等") : QString();
    return question + QStringLiteral("\n\n待审核 %1 张：%2%3。").arg(waiting).arg(names.join(QStringLiteral("、")), more);
}

int ExamineType(bool scanReviewed, bool invoiceReviewed)
{
    if (!scanReviewed)
        return 0;
    return invoiceReviewed ? 2 : 1;
}
