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
    const auto fieldValue = [&invoice](const QString& key) {
        const auto field = std::find_if(invoice.val.begin(), invoice.val.end(),
                                        [&key](const InvFieldInfo& candidate) { return candidate.CloudName == key; });
        return field != invoice.val.end() ? field->strValue : QString();
    };
    return invoicekind::ListedNumber(invoice.invoiceTypeCode, fieldValue, invoice.invoiceTexts[InvoiceText::invoiceNumber]);
}

QString ExportItemName(const InvoiceInfo& invoice, int index)
{
    // The number as the invoice lists show it in 发票号码, so that the name leads to the row: a
    // kind that prints its number under a name of its own gives that one.
    const QString number = ListedInvoiceNumber(invoice);
    const QString position = QStringLiteral("第 %1 张").arg(index + 1);
    return number.isEmpty() ? position : QStringLiteral("%1 (%2)").arg(position, number.left(40));
}
