#pragma once
// Money a user types, held to whole cents where it is entered, so every sum of amounts equals the
// sum of the amounts shown and the face, the lists, the forms and the service read one figure.

#include <QString>

// Whether the text is a plain decimal number: digits, with a point and digits after it or none.
bool IsPlainDecimalAmount(const QString& text);

// A typed amount as it is kept and sent: unchanged when it is a plain decimal number of at most two
// decimals ("12", "12.5"); one of more decimals rounded half up to cents ("1.005" → "1.01",
// "9.995" → "10.00"), on its digits rather than through a double, which would take "1.005" for
// 1.00499…; otherwise ("", ".", "12.", ".5") the number it starts with, to two decimals.
QString TypedAmountText(const QString& typed);

// The number a text starts with, to two decimals; 0.00 when it is out of a double's range.
QString TwoDecimalAmountText(const QString& text);

// Whether an invoice field of that service key holds money (a total, a tax, a fare's part).
bool IsMoneyFieldKey(const QString& key);
