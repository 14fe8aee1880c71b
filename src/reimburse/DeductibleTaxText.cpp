/*
 * Works out one tax text per invoice, with the type code choosing the path. Two types copy a
 * stored field, while the others need an entry in the rate list before anything is computed. The
 * helpers read fields and rates so that a later duplicate wins, and a final check blanks zero
 * results whichever path produced them.
 */
#include "reimburse/DeductibleTaxText.h"

#include "invoiceface/FindGoodsText.h"
#include "invoiceface/GoodsRows.h"
#include "invoiceface/LeadingNumber.h"

#include <optional>

namespace {

QString FieldValue(const InvoiceInfo& invoice, const QString& key)
{
    // Searching from the back makes the first match the last one stored, so the loop can stop
    // there.
    for (auto field = invoice.val.rbegin(); field != invoice.val.rend(); ++field) {
        if (field->CloudName == key)
            return field->strValue;
    }
    return {};
}

double FieldNumber(const InvoiceInfo& invoice, const char* key)
{
    return LeadingNumber(FieldValue(invoice, QString::fromLatin1(key)));
}

std::optional<double> RateFor(int invoiceType, const std::vector<TaxRateItem>& rates)
{
    // Stays unset when no entry matches, which the caller tells apart from a listed rate of 0.
    std::optional<double> rate;
    for (const TaxRateItem& entry : rates) {
        if (entry.invoiceType == invoiceType)
            rate = entry.formulaResults;
    }
    return rate;
}

// The tax of the goods lines when the last commodity named in them is a transport service.
QString TransportTax(const InvoiceInfo& invoice)
{
    double tax = 0;
    QString commodity;
    for (const GoodsRow& row : ParseGoodsRows(FindGoodsText(invoice, GoodsTextRule::FirstListField), QString())) {
        for (const InvFieldInfo& cell : row) {
            // Skipping empty cells keeps an empty commodity name from replacing an earlier one.
            if (cell.strValue.isEmpty())
                continue;
            if (cell.FieldName == QStringLiteral("tax"))
                tax += LeadingNumber(cell.strValue);
            else if (cell.FieldName == QStringLiteral("commodityName"))
                commodity = cell.strValue;
        }
    }
    // The sum covers every line: taxes of 3.00 and 1.50 give "4.50" even if only the last name
    // matches.
    return commodity.contains(QStringLiteral("运输服务")) ? QString::asprintf("%.2f", tax) : QString();
}

}  // namespace

QString DeductibleTaxText(const InvoiceInfo& invoice, const std::vector<TaxRateItem>& rates)
{
    QString text;
    const int type = invoice.invoiceTypeCode;
    if (type == invoicekind::kVatSpecial || type == invoicekind::kVatElectronicToll) {
        text = FieldValue(invoice, QStringLiteral("totalTax"));
    } else if (const std::optional<double> rate = RateFor(type, rates)) {
        if (type == invoicekind::kRailwayTicket || type == invoicekind::kOtherPassengerTicket ||
            type == invoicekind::kCoachTicket)
            text = QString::asprintf("%.2f", *rate * FieldNumber(invoice, "amountTax"));
        else if (type == invoicekind::kAirItinerary)
            text = QString::asprintf("%.2f", (FieldNumber(invoice, "totalAmount") + FieldNumber(invoice, "fuelSurcharge")) * *rate);
        else if (type == invoicekind::kVatElectronicOrdinary)
            text = TransportTax(invoice);
    }
    // Compares the formatted text, so a product of 0.004 is blanked too.
    if (text == QStringLiteral("0.00") || text == QStringLiteral("0.0") || text == QStringLiteral("0"))
        text.clear();
    return text;
}
