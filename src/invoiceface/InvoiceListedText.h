#pragma once
// The texts the invoice lists take from the invoice record itself rather than from its face
// fields: the date of issue and the amounts, which the service gives for every kind, also for
// kinds whose face has no such field (a quota invoice has no date on its face). A railway
// ticket's date and fare arrive as "2026年12月14日" and "332.27元"; a list shows one form for
// every kind.

#include "foundation/InvoiceInfo.h"

#include <QString>
#include <optional>

// The record's text for "billingDate", "totalAmount" and "amountTax"; none for other keys.
std::optional<QString> InvoiceListedText(const InvoiceInfo& invoice, const QString& key);

// The invoice number a list shows for the invoice (its 发票号码 column: the field its kind prints
// as its number), else the number the service gives the record; the captions and closing words
// that name an invoice by its number use this one, so the user finds it in the list.
QString ListedInvoiceNumber(const InvoiceInfo& invoice);

// How reports and questions name the invoice at index (from 0) of what they speak of: its place
// and the number the invoice lists show as its 发票号码 ("第 3 张 (12345678)").
QString ExportItemName(const InvoiceInfo& invoice, int index);
