#pragma once
// The shapes of typed invoice texts the capture screens check; a pattern must match the whole text.

#include <QString>

namespace invoicetext {

inline constexpr const char* kInvoiceCode = "[0-9]{10}|[0-9]{12}";
inline constexpr const char* kInvoiceNumber = "[0-9]{8}";
inline constexpr const char* kBillingDate = "[0-9]{4}-[0-9]{2}-[0-9]{2}";

// Whether the pattern (ECMAScript-like, as QRegularExpression reads it) matches all of the text.
// The pattern is a text that lives as long as the program (a literal, or one of the above): it is
// compiled once and kept under it.
bool MatchesWhole(const QString& text, const char* pattern);

}  // namespace invoicetext
