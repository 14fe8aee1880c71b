/*
 * Turns the texts of the list filters into the strings a request carries, with an empty string
 * where a text has no code.
 */
#include "invoicemanage/InvoiceTypeFilter.h"

#include "foundation/CCommonTool.h"

#include <QStringList>

QString InvoiceTypeCodes(const QString& caption)
{
    QStringList codes;
    for (const QString& name : caption.split(QLatin1Char(','))) {
        const int code = theCommonTool.GetInvoiceTypeCode(name.trimmed());
        // A lookup result of 0 counts as no code, so "0" is never sent.
        if (code != 0) codes << QString::number(code);
    }
    return codes.join(QLatin1Char(','));
}

QString CollectionTypeCode(const QString& text)
{
    const int code = theCommonTool.GetCollectionTypeCode(text);
    return code == 0 ? QString() : QString::number(code);
}

QString VeragainStateCode(const QString& text)
{
    return text == QStringLiteral("疑票") ? QStringLiteral("2") : QString();
}
