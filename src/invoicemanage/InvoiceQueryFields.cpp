/*
 * Sends one invoice list request through the shared web client and gathers its status code,
 * invoices and paging figures into a single answer.
 */
#include "invoicemanage/InvoiceQueryFields.h"

#include "webservice/CWebServiceClient.h"

InvoicePageAnswer RequestInvoicePage(const InvoiceQueryFields& f, InvoicePageAnswer kept)
{
    InvoicePageAnswer answer = std::move(kept);
    // The arguments go by position and most are strings, so two swapped ones would still compile;
    // figures the call leaves unwritten keep the values of `kept`.
    answer.code = theWebClient.GetInvoices(f.orgId, f.year, f.month, f.day, f.name, f.userName, f.billingDate,
                                           f.invoiceType, f.collectionType, f.invoiceCode, f.invoiceNumber,
                                           f.amountTax, f.endamountTax, f.salesName, f.purchaserName,
                                           f.commodityName, f.page, f.length, f.veragainState, f.inputTime,
                                           f.orderBy, f.sortType, &answer.invoices, &answer.total,
                                           &answer.pageCount, &answer.page);
    return answer;
}
