#include "invoiceface/InvoiceListedText.h"

#include "webservice/InvoiceAnswerReader.h"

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
