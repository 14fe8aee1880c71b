#include "reimburse/ReviewFeedbackText.h"

#include "foundation/CJsonParsing.h"
#include "webservice/CWebServiceClient.h"

std::optional<QString> BillRejectionReason(const QString& errorInfo)
{
    if (errorInfo.isEmpty())
        return std::nullopt;
    CJsonParsing parsed;
    if (!parsed.Parse(errorInfo.toStdString()) || !parsed.HasMember("bill"))
        return std::nullopt;
    // The reason as the reviewer typed it: the URL-safe letters belong to the transport's coding,
    // which the answer has already undone.
    return CWebServiceClient::ToPlainText(parsed.GetString("bill"));
}

QString ReviewFeedbackText(const QString& errorInfo, int billState)
{
    constexpr int kWaiting = 2;
    constexpr int kApproved = 4;
    if (billState == kWaiting || billState == kApproved)
        return {};
    const std::optional<QString> reason = BillRejectionReason(errorInfo);
    if (!reason)
        return {};
    return QStringLiteral("报销单驳回原因:") + *reason + QStringLiteral("\r\n");
}

bool ReviewIsCurrent(const QString& operatorName, int billState)
{
    constexpr int kWithItsAuthor = 1;
    constexpr int kWaiting = 2;
    if (billState == kWaiting)
        return false;
    if (billState == kWithItsAuthor)
        return !operatorName.isEmpty();
    return true;
}
