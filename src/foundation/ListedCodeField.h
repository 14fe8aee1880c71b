#pragma once
// The lists' 发票代码 and 发票号码 columns of a kind whose face prints its code and number under
// names of its own: they show those fields, so that a row reads as the invoice's picture. An air
// itinerary has no field "invoiceCode" or "invoiceNumber"; its face carries 印刷序号 (printNumber)
// at the top right where the other faces carry the code, and 电子客票号码 (eticketNumber). A railway
// ticket's number is its 车票号 (number).

#include "foundation/InvoiceKindCodes.h"

#include <QString>

namespace invoicekind {

// The field key whose value the column of `key` shows for an invoice of kind `code`: `key`
// itself except for the code and number of a kind listed above.
inline QString ListedFieldKey(int code, const QString& key)
{
    if (code == kAirItinerary) {
        if (key == QLatin1String("invoiceCode"))
            return QStringLiteral("printNumber");
        if (key == QLatin1String("invoiceNumber"))
            return QStringLiteral("eticketNumber");
    }
    if (code == kRailwayTicket && key == QLatin1String("invoiceNumber"))
        return QStringLiteral("number");
    return key;
}

// The number the lists show in 发票号码 for an invoice of kind `code`, the one every caption,
// export and printed table names it by: the face field its kind prints as its number
// (`fieldValue` gives a face field's value by key, empty where the invoice has none), else the
// number the record holds.
template <typename FieldValue>
QString ListedNumber(int code, FieldValue&& fieldValue, const QString& recordNumber)
{
    const QString shown = fieldValue(ListedFieldKey(code, QStringLiteral("invoiceNumber")));
    return shown.isEmpty() ? recordNumber : shown;
}

}  // namespace invoicekind
