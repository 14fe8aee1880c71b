#pragma once
// Numbers as plain decimal text in the C locale, whatever the user's locale.

#include <QString>

namespace platform {

// The shortest fixed-notation text that reads back as the same double: 123.45 → "123.45",
// 123456789012 → "123456789012", 3 → "3", 1e-7 → "0.0000001". Never an exponent.
QString ShortestDecimalText(double value);

}  // namespace platform
