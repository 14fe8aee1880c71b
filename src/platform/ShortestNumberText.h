#pragma once
// A double as the shortest C-locale text that reads back as the same double, in one of two
// notations. An empty text for NaN and infinities in both.

#include <QString>

namespace platform {

// Fixed notation, never an exponent: 123.45 → "123.45", 123456789012 → "123456789012",
// 3 → "3", 1e-7 → "0.0000001", -0 → "0".
QString ShortestFixedNotationText(double value);

// General notation: the fewest significant digits laid out as printf's %g lays them out (an
// exponent once the number's own exponent is below -4 or not below the digits' count), the
// exponent written without "+" as the service writes numbers: 0.3 → "0.3", 123456 → "123456",
// 1.2345678901234568e17 → "1.2345678901234568e17", 2e15 → "2e15", 1e-7 → "1e-07".
QString ShortestGeneralNotationText(double value);

}  // namespace platform
