#pragma once
// The checks of a client company's fields, shared by the company dialog and the company import.

#include <QString>

namespace CompanyInputRules {

// 15, 17, 18 or 20 ASCII letters and digits, the whole text.
bool IsValidTaxpayerNumber(const QString& number);
// An optional area code of 3 or 4 digits with a hyphen, then 7 or 8 digits.
bool IsValidTelephone(const QString& number);
// Digits only (an empty text passes).
bool IsValidAccountNumber(const QString& number);

}  // namespace CompanyInputRules
