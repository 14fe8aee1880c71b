/*
 * Takes fields by position after checking only their count: the date is cut at fixed places
 * whatever it holds, and a check code under six characters stays whole.
 */
#include "invoicecapture/BarCodeText.h"

#include "foundation/CCommonTool.h"

std::optional<InvoiceRowInfo> InvoiceRowFromQrText(const QString& text)
{
    const std::vector<QString> fields = theCommonTool.SplitString(QStringLiteral(","), text);
    if (fields.size() < 7)
        return std::nullopt;
    const QString& date = fields[5];
    InvoiceRowInfo row;
    row.invoiceCode = fields[2];
    row.invoiceNumber = fields[3];
    row.totalAmount = fields[4];
    row.billingDate = date.left(4) + u'-' + date.mid(4, 2) + u'-' + date.right(2);
    row.checkCode = fields[6].right(6);
    return row;
}
