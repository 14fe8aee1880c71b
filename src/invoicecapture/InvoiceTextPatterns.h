#pragma once
// The shapes of typed invoice texts the capture screens check; each must hold for the whole text.

#include <QString>
#include <QStringView>

namespace invoicetext {

// Whether the text is nothing but ASCII digits, from least to most of them. The shapes below are
// read by hand rather than by an expression: a workbook's rows are checked by the hundred thousand.
bool IsDigits(QStringView text, qsizetype least, qsizetype most);
// 10 or 12 digits.
bool IsInvoiceCode(QStringView text);
// 8 digits.
bool IsInvoiceNumber(QStringView text);
// Digits as yyyy-MM-dd; the date itself is not checked.
bool IsBillingDate(QStringView text);
// Whether a text of IsBillingDate's shape names a day that exists (no 2024-02-30), read from its
// digits: QDate::fromString parses its format anew for each text, which cost a workbook's check a
// tenth of its time.
bool IsExistingBillingDay(QStringView text);
// A number as an amount is typed: a sign or none, digits (or digits in groups of three set apart
// by commas, the first of one to three), and a point with digits after it or none. One line break
// may end it, as it may end a text the expression "^…$" matches.
bool IsAmount(QStringView text);

// Whether the pattern (ECMAScript-like, as QRegularExpression reads it) matches all of the text.
// The pattern is a text that lives as long as the program (a literal): it is compiled once and
// kept under it.
bool MatchesWhole(const QString& text, const char* pattern);

}  // namespace invoicetext
