#pragma once

#include <QString>

// Reads the decimal number at the start of a text the way the C run-time's
// wide-text atof reads it: leading blanks skipped, then an optional sign,
// digits with an optional fraction and an optional exponent; whatever cannot
// continue the number ends it. Hexadecimal, infinity and NaN are not numbers
// here. Gives 0 when nothing can be read. Independent of the user's locale.
double LeadingNumber(QStringView text);
