/*
 * Forwards invoice parsing to InvoiceAnswerReader and returns its fields unchanged.
 */
#include "webservice/CWebServiceClient.h"
#include "webservice/InvoiceAnswerReader.h"

std::vector<InvFieldInfo> CWebServiceClient::ParseInvoiceVal(const Json::Value& invoice)
{
    return InvoiceAnswerReader::ParseInvoiceVal(invoice);
}
