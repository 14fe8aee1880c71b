/*
 * Turns typed invoice values into JSON texts for the service, walking the type's field list so
 * that member order follows the dictionary and not the typed rows. The same walk copies
 * identifying texts into kept and may lower trueAmount, so a caller that wants the capped amount
 * in the travel legs has to build "val" before "allopatry". Amounts go out as bare JSON numbers
 * through JsonAmountText.
 */
#include "invoicecapture/CorrectionRequestText.h"

#include "invoiceface/LeadingNumber.h"
#include "webservice/OrderedJsonWriter.h"

#include <QLocale>
#include <algorithm>
#include <QRegularExpression>
#include <cmath>

QString BuildCorrectionVal(const InvTypeInfo& type, const KeyedTexts& basic, const std::vector<KeyedTexts>& goods,
                           QString& trueAmount, ValKeptTexts& kept)
{
    // Found before the main walk because only the last field with sub-fields takes the goods rows;
    // an earlier one is handled as an ordinary shown or hidden field.
    const InvFieldInfo* listField = nullptr;
    for (const InvFieldInfo& field : type.vecField)
        if (!field.vecDetail.empty())
            listField = &field;

    OrderedJsonObject val;
    for (const InvFieldInfo& field : type.vecField) {
        const std::string key = field.CloudName.toStdString();
        if (listField && field.CloudName == listField->CloudName) {
            OrderedJsonArray rows;
            for (const KeyedTexts& row : goods) {
                OrderedJsonObject cells;
                for (const auto& [cellKey, text] : row)
                    cells.add(cellKey.toStdString(), text);
                rows.append(cells);
            }
            val.add(key, rows);
        } else if (field.bEditShow != 0) {
            // The code comes from the type itself, so a typed text for this field is not sent.
            if (field.CloudName == QLatin1String("invoiceType")) {
                val.add(key, QString::number(type.InvoiceTypeIndex));
                continue;
            }
            const auto row = std::find_if(basic.begin(), basic.end(),
                                          [&](const KeyedText& entry) { return entry.first == field.CloudName; });
            if (row == basic.end())
                continue;
            const QString& text = row->second;
            val.add(key, text);
            // With trueAmount "500", a typed "320" lowers it to "320", while "600" leaves it
            // alone.
            if (field.CloudName == QLatin1String("salesTaxNo"))
                kept.salesTaxNo = text;
            else if (field.CloudName == QLatin1String("checkCode"))
                kept.checkCode = text;
            else if (field.CloudName == QLatin1String("invoiceCode"))
                kept.invoiceCode = text;
            else if (field.CloudName == QLatin1String("invoiceNumber"))
                kept.invoiceNumber = text;
            else if (field.CloudName == QLatin1String("amountTax") && !text.trimmed().isEmpty() &&
                     LeadingNumber(trueAmount) > LeadingNumber(text))
                trueAmount = text;  // never reimburse more than the invoice's total; an empty total caps nothing
        } else {
            val.add(key, field.strValue);
        }
    }
    return val.toQString();
}

QString BuildAllopatry(const std::vector<KeyedTexts>& legs, int invId, const QString& amount)
{
    OrderedJsonArray array;
    for (size_t i = 0; i < legs.size(); ++i) {
        OrderedJsonObject leg;
        for (const auto& [key, text] : legs[i])
            leg.add(key.toStdString(), text);
        leg.add("invId", invId);
        // The amount sits on the first leg alone, so adding up the legs counts the invoice once.
        if (i == 0)
            leg.add("invCount", 1).addRaw("amount", JsonAmountText(amount));
        else
            leg.add("invCount", 0).add("amount", 0);
        array.append(leg);
    }
    return array.toQString();
}

std::string JsonAmountText(const QString& text)
{
    // \A and \z are used because "$" would also accept a trailing line break, which would then be
    // copied into the JSON.
    static const QRegularExpression jsonNumber(QStringLiteral("\\A-?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][+-]?[0-9]+)?\\z"));
    const double number = LeadingNumber(text);
    if (!std::isfinite(number))
        return "0";
    // Typed digits are kept, so "12.50" stays "12.50"; "007" fails the pattern for its leading
    // zeros and goes out as 7.
    if (jsonNumber.match(text).hasMatch())
        return text.toStdString();
    return QString::number(number, 'g', QLocale::FloatingPointShortest).toStdString();
}
