#include "reimburse/ReviewFeedbackText.h"

#include "foundation/CJsonParsing.h"
#include "webservice/CWebServiceClient.h"

QString ReviewFeedbackText(const QString& errorInfo)
{
    if (errorInfo.isEmpty())
        return {};
    CJsonParsing parsed;
    if (!parsed.Parse(errorInfo.toStdString()) || !parsed.HasMember("bill"))
        return {};
    return QStringLiteral("报销单驳回原因:") + CWebServiceClient::ToUrlSafeText(parsed.GetString("bill")) +
           QStringLiteral("\r\n");
}
