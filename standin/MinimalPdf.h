#pragma once
// A valid one-page PDF with one line of ASCII text: the files the demo service renders (bill
// prints, invoice originals) need only open and show something.

#include <string>

namespace standin {

// Characters outside printable ASCII and the PDF string delimiters are left out of the line.
std::string OnePagePdf(const std::string& line);

}  // namespace standin
