#pragma once
// A double as the shortest C-locale text that reads back as the same double.

#include <QString>

namespace platform {

// The fewest significant digits that read back as the double, laid out as printf's %g lays them
// out (an exponent once the number's own exponent is below -4 or not below the digits' count),
// the exponent written without "+" as the service writes numbers: 0.3 → "0.3", 123456 →
// "123456", 1.2345678901234568e17 → "1.2345678901234568e17", 2e15 → "2e15", 1e-7 → "1e-07".
// An empty text for NaN and infinities.
QString ShortestNumberText(double value);

}  // namespace platform
