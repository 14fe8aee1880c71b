#include "platform/DecimalText.h"

#include <charconv>
#include <cmath>

namespace platform {

QString ShortestDecimalText(double value)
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

}  // namespace platform
