/*
 * Turns the amount into a string of fen digits and walks it from the left, giving each digit the
 * unit of its place counted from the right.
 */
#include "foundation/AmountToChMoney.h"

#include <cmath>
#include <cstdio>

QString AmountToChMoney(double amount)
{
    if (!std::isfinite(amount) || std::signbit(amount))
        return {};

    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%18.0f", amount * 100);
    const QString digits = QString::fromLatin1(buffer).trimmed();
    const qsizetype n = digits.size();
    // Place 14, the second 万, is the highest the loop handles.
    if (n == 0 || n > 15)
        return {};

    static const char16_t kNumerals[] = u"零壹贰叁肆伍陆柒捌玖";
    static const char16_t kPlaces[] = u"分角圆拾佰仟万拾佰仟亿拾佰仟万拾佰仟";

    QString text;
    int zeros = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const int digit = digits.at(i).digitValue();
        const qsizetype place = n - 1 - i;
        if (digit != 0) {
            // A run of zeros yields one 零, and only once another digit follows.
            if (zeros > 0)
                text += QChar(kNumerals[0]);
            text += QChar(kNumerals[digit]);
            zeros = 0;
        } else {
            ++zeros;
        }
        // 万 is dropped when its whole group of four is zero: 100000000 yuan gives 壹亿圆整, but 100000
        // gives 壹拾万圆整.
        const bool wanPlace = place == 6 || place == 14;
        if (digit != 0 || place == 2 || place == 10 || (wanPlace && zeros < 4))
            text += QChar(kPlaces[place]);
    }
    if (digits.endsWith(QLatin1String("00")))
        text += QChar(u'整');
    return text;
}
