/*
 * Brings money texts to cents: a plain decimal is rounded on its digit string, everything else
 * goes through its leading number as a double.
 */
#include "invoiceface/TypedAmount.h"

#include "invoiceface/LeadingNumber.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace {

// A plain decimal ("123.4567") rounded half up to cents on its digits.
QString CentsOfPlainDecimal(const QString& plain)
{
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    if (point < 0 || plain.size() - point - 1 <= 2)
        return plain;
    QString digits = plain.left(point) + plain.mid(point + 1, 2);
    // Only the third decimal decides. The carry turns trailing nines into zeros and raises the
    // digit before them; 9.995 gives 999, then 000, then 1000, and the point put back makes it
    // 10.00.
    if (plain.at(point + 3) >= QLatin1Char('5')) {
        qsizetype at = digits.size() - 1;
        for (; at >= 0 && digits.at(at) == QLatin1Char('9'); --at)
            digits[at] = QLatin1Char('0');
        if (at < 0)
            digits.prepend(QLatin1Char('1'));
        else
            digits[at] = QChar(digits.at(at).unicode() + 1);
    }
    return digits.left(digits.size() - 2) + QLatin1Char('.') + digits.right(2);
}

}  // namespace

bool IsPlainDecimalAmount(const QString& text)
{
    static const QRegularExpression kPlainDecimal(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
    // Digits whose number is not finite as a double fail here too, so TypedAmountText passes them
    // on and they end as 0.00.
    return kPlainDecimal.match(text).hasMatch() && std::isfinite(LeadingNumber(text));
}

QString TypedAmountText(const QString& typed)
{
    if (IsPlainDecimalAmount(typed))
        return CentsOfPlainDecimal(typed);
    return TwoDecimalAmountText(typed);
}

QString TwoDecimalAmountText(const QString& text)
{
    const double value = LeadingNumber(text);
    return QString::asprintf("%.2f", std::isfinite(value) ? value : 0.0);
}

bool IsMoneyFieldKey(const QString& key)
{
    static const QStringList kMoneyKeys{"amountTax",     "totalTax",            "totalAmount", "trueAmount",
                                        "fuelSurcharge", "caacDevelopmentFund", "insurance",   "tax"};
    return kMoneyKeys.contains(key);
}
