#pragma once
// A valid one-page PDF with one line of ASCII text: the files the demo service renders (bill
// prints, invoice originals) need only open and show something.

#include <string>
#include <vector>

namespace standin {

// Characters outside printable ASCII and the PDF string delimiters are left out of the line.
std::string OnePagePdf(const std::string& line);
// One A4 page per line, in order.
std::string MultiPagePdf(const std::vector<std::string>& lines);

}  // namespace standin
