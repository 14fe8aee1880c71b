/*
 * Turns a bill's records and the reviewer's choice into the strings and the number a decision
 * needs, keeping nothing between calls. WaitingInvoicesQuestion and SuspectInvoicesRefusal differ
 * only in headline, label and test; NamedInvoicesLine does the selecting and naming for both.
 */
#include "review/ReviewDecisionTexts.h"
#include "foundation/BillStates.h"

#include "foundation/AnswerFailureText.h"
#include "invoiceface/DeletedInvoicesText.h"
#include "webservice/OrderedJsonWriter.h"

#include <QStringList>

namespace {

// The line that names the records that match, by their places and numbers as the delete questions
// name invoices: "\n\n<label> N 张：第 1 张 (…)、…。"; empty when none match.
QString NamedInvoicesLine(const std::vector<InvoiceInfo>& records, const QString& label,
                          bool (*matches)(const InvoiceInfo&))
{
    std::vector<ChosenInvoice> chosen;
    for (size_t place = 0; place < records.size(); ++place) {
        // The place is the index among all records, not among the matching ones, so the names fit
        // the bill's own list: if only the third record matches, its place is 2.
        if (matches(records[place]))
            chosen.push_back({records[place], static_cast<int>(place)});
    }
    if (chosen.empty())
        return QString();
    return QStringLiteral("\n\n%1 %2 张：%3。").arg(label).arg(chosen.size()).arg(DeletedInvoiceNames(chosen));
}

constexpr int kSuspectedWrong = 5;

}  // namespace

QString DecisionName(BillDecision decision)
{
    switch (decision) {
    case BillDecision::Reject:
        return QStringLiteral("驳回");
    case BillDecision::Pass:
        return QStringLiteral("通过");
    case BillDecision::Withdraw:
        return QStringLiteral("反审");
    }
    return QString();
}

QString InvoiceDecisionsJson(const std::vector<InvoiceInfo>& records)
{
    OrderedJsonObject decisions;
    for (const InvoiceInfo& record : records) {
        // Records in any other state are left out. A passed record is written with its rejectInfo
        // too, whatever that holds.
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
    // The headline comes back even when no record waits, so a caller cannot tell from an empty
    // text that there is nothing to ask.
    return QStringLiteral("存在待审核发票！") +
           NamedInvoicesLine(records, QStringLiteral("待审核"), [](const InvoiceInfo& record) {
               return record.reimbursementStateCode == billstate::kWaitingState;
           });
}

QString SuspectInvoicesRefusal(const std::vector<InvoiceInfo>& records)
{
    return QStringLiteral("存在 疑似错票 状态的发票！") +
           NamedInvoicesLine(records, QStringLiteral("疑似错票"),
                             [](const InvoiceInfo& record) { return record.examineStateCode == kSuspectedWrong; });
}

int ExamineType(bool scanReviewed, bool invoiceReviewed)
{
    // A review of single invoices without a scan review gives 0, the same as no review at all.
    if (!scanReviewed)
        return 0;
    return invoiceReviewed ? 2 : 1;
}
