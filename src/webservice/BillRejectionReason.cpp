#include "webservice/BillRejectionReason.h"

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
