/*
 * Words a bill's rejection reason for display and judges from the bill's state whether its review
 * is current.
 */
#include "reimburse/ReviewFeedbackText.h"

#include "foundation/BillStates.h"
#include "webservice/BillRejectionReason.h"

QString ReviewFeedbackText(const QString& errorInfo, int billState)
{
    if (billState == billstate::kWaitingState || billState == billstate::kPassedState)
        return {};
    const std::optional<QString> reason = BillRejectionReason(errorInfo);
    if (!reason)
        return {};
    return QStringLiteral("报销单驳回原因:") + *reason + QStringLiteral("\r\n");
}

bool ReviewIsCurrent(const QString& operatorName, int billState)
{
    if (billState == billstate::kWaitingState)
        return false;
    // An unsubmitted bill needs an operator's name to count; states other than these two count
    // without one.
    if (billState == billstate::kNotSubmittedState)
        return !operatorName.isEmpty();
    return true;
}
