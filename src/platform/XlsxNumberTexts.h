#pragma once
// The text of a number cell in an .xlsx sheet. The library writes every number with 16
// significant digits ("%.16G"), so an amount such as 65.96 would land in the sheet as
// "65.95999999999999": the same double, but a text a user who widens the column or copies the
// cell sees. The sheets' numbers are written with the library's text, or, where that has 16
// digits, with the shortest text of the double a reader reads from it, so no reader reads
// another number than the library's text gives.

#include <charconv>
#include <string>

namespace platform {

// The library's own text of value, "%.16G" in the C locale, without asking the locale.
std::to_chars_result LibraryNumberText(double value, char* first, char* last);

// Appends the number's text as the sheet holds it.
void AppendXlsxNumberText(double value, std::string& out);

}  // namespace platform
