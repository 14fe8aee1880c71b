#include "invoiceface/InvoiceListedText.h"

#include "foundation/ListedCodeField.h"
#include "webservice/InvoiceAnswerReader.h"

#include <algorithm>

std::optional<QString> InvoiceListedText(const InvoiceInfo& invoice, const QString& key)
{
    const bool railway = invoice.invoiceTypeCode == invoicekind::kRailwayTicket;
    if (key == QLatin1String("billingDate")) {
        const QString& date = invoice.invoiceTexts[InvoiceText::billingDate];
        return railway ? InvoiceAnswerReader::RailwayBillingDate(date) : date;
    }
    if (key == QLatin1String("totalAmount")) {
        const QString& amount = invoice.invoiceTexts[InvoiceText::totalAmount];
        return railway ? InvoiceAnswerReader::RailwayTotalAmount(amount) : amount;
    }
    if (key == QLatin1String("amountTax"))
        return invoice.invoiceTexts[InvoiceText::amountTax];
    return std::nullopt;
}

QString ListedInvoiceNumber(const InvoiceInfo& invoice)
{
    const QString key = invoicekind::ListedFieldKey(invoice.invoiceTypeCode, QStringLiteral("invoiceNumber"));
    const auto field = std::find_if(invoice.val.begin(), invoice.val.end(),
                                    [&key](const InvFieldInfo& candidate) { return candidate.CloudName == key; });
    if (field != invoice.val.end() && !field->strValue.isEmpty())
        return field->strValue;
    return invoice.invoiceTexts[InvoiceText::invoiceNumber];
}
