#pragma once
// One request of the management page's invoice list (/agent/invoice/getInvoices): its fields in
// the order the service receives them, and the page of invoices it answers.

#include "foundation/InvoiceInfo.h"

#include <QString>
#include <vector>

struct InvoiceQueryFields
{
    int orgId = 0;
    QString year, month, day;
    QString name;      // 录入人
    QString userName;  // 报销人
    QString billingDate, invoiceType, collectionType, invoiceCode, invoiceNumber;
    QString amountTax, endamountTax;
    QString salesName, purchaserName, commodityName;
    QString page, length;
    QString veragainState, inputTime, orderBy, sortType;
};

struct InvoicePageAnswer
{
    int code = -1;
    std::vector<InvoiceInfo> invoices;
    int total = 0;
    int pageCount = 0;
    int page = 1;
};

// Sends the request (blocking) and returns what the service answered. The figures start as
// `kept` gives them; a refused answer replaces only those the web object fills for it.
InvoicePageAnswer RequestInvoicePage(const InvoiceQueryFields& fields, InvoicePageAnswer kept);
