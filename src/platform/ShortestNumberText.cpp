#include "platform/ShortestNumberText.h"

#include <charconv>
#include <cmath>

namespace platform {

QString ShortestNumberText(double value)
{
    if (!std::isfinite(value))
        return QString();
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::general);
    if (written.ec != std::errc())
        return QString();
    QString number = QString::fromLatin1(text, written.ptr - text);
    number.replace(QLatin1String("e+"), QLatin1String("e"));
    return number;
}

}  // namespace platform
