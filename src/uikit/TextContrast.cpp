/*
 * Linearises the sRGB channels, weighs them into one luminance and compares two luminances as a
 * ratio; alpha plays no part.
 */
#include "uikit/TextContrast.h"

#include <algorithm>
#include <cmath>

namespace uikit {

double RelativeLuminance(const QColor& colour)
{
    const auto channel = [](double value) {
        value /= 255.0;
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green()) + 0.0722 * channel(colour.blue());
}

double Contrast(const QColor& one, const QColor& other)
{
    // The lighter goes on top, so argument order does not matter; black against white gives 1.05 /
    // 0.05 = 21.
    const double a = RelativeLuminance(one);
    const double b = RelativeLuminance(other);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

}  // namespace uikit
