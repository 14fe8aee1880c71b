/*
 * Both functions let std::to_chars choose the digits: without a precision it writes the fewest
 * that read back as the same double, whatever the locale.
 */
#include "platform/ShortestNumberText.h"

#include <charconv>
#include <cmath>

namespace platform {

QString ShortestFixedNotationText(double value)
{
    if (!std::isfinite(value))
        return QString();
    if (value == 0)
        value = 0;  // no "-0"
    // The largest doubles need over 300 digits before the point.
    char buffer[400];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return ec == std::errc() ? QString::fromLatin1(buffer, end - buffer) : QString();
}

QString ShortestGeneralNotationText(double value)
{
    if (!std::isfinite(value))
        return QString();
    // Enough: a sign, 17 digits, a point and an exponent such as e-308 come to 24 characters.
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::general);
    if (written.ec != std::errc())
        return QString();
    QString number = QString::fromLatin1(text, written.ptr - text);
    number.replace(QLatin1String("e+"), QLatin1String("e"));
    return number;
}

}  // namespace platform
