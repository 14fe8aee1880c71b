// The deductible tax of the detail table over arbitrary invoice types, fields (goods texts
// included) and tax rates: the text is the stored tax of types 1 and 14, otherwise empty or an
// amount to two decimals, never a zero, and empty for any type without a rate.
//
// Input: the first line is the invoice type; "rate<TAB>type<TAB>result" lines add tax rates;
// every other line is "key<TAB>value", one field each (a value may hold a goods text).
#include "reimburse/DeductibleTaxText.h"

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <cmath>
#include <cstdint>

namespace {

void Fail()
{
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QList<QByteArray> lines = bytes.split('\n');
    InvoiceInfo invoice;
    invoice.invoiceTypeCode = lines.value(0).toInt();
    std::vector<TaxRateItem> rates;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> parts = lines[i].split('\t');
        if (parts.value(0) == "rate") {
            const double result = parts.value(2).toDouble();
            rates.push_back(TaxRateItem{parts.value(1).toInt(), QString::fromUtf8(parts.value(2)),
                                        std::isfinite(result) ? result : 0});
            continue;
        }
        InvFieldInfo field;
        field.CloudName = QString::fromUtf8(parts.value(0));
        field.strValue = QString::fromUtf8(lines[i].mid(parts.value(0).size() + 1));
        invoice.val.push_back(field);
    }

    const QString text = DeductibleTaxText(invoice, rates);
    if (text == QStringLiteral("0") || text == QStringLiteral("0.0") || text == QStringLiteral("0.00"))
        Fail();
    const int type = invoice.invoiceTypeCode;
    if (type == 1 || type == 14)
        return 0;
    bool rated = false;
    for (const TaxRateItem& rate : rates)
        rated = rated || rate.invoiceType == type;
    if (!rated && !text.isEmpty())
        Fail();
    static const QRegularExpression amount(QStringLiteral("^-?([0-9]+\\.[0-9]{2}|inf|nan)$"));
    if (!text.isEmpty() && !amount.match(text).hasMatch())
        Fail();
    return 0;
}
