/*
 * Builds a PDF as one string: numbered objects first, then the cross-reference table with their
 * byte offsets, then the trailer. Objects 1 to 3 are shared, and each line adds a page object
 * followed by its content stream.
 */
#include "standin/MinimalPdf.h"

#include <cstdio>
#include <vector>

namespace standin {

std::string OnePagePdf(const std::string& line)
{
    return MultiPagePdf({line});
}

std::string MultiPagePdf(const std::vector<std::string>& lines)
{
    // Objects: catalog, page tree, font, then a page and its content for each line.
    std::string kids;
    // Page n, counted from 0, is object 4 + 2n and its content 5 + 2n: two lines give "4 0 R 6 0
    // R". These numbers must match the push order below.
    for (size_t page = 0; page < lines.size(); ++page) kids += (page ? " " : "") + std::to_string(4 + 2 * page) + " 0 R";
    std::vector<std::string> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(lines.size()) + " >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    for (size_t page = 0; page < lines.size(); ++page) {
        std::string safe;
        for (const char c : lines[page]) {
            // An unescaped parenthesis or backslash would change where the PDF string ends or what
            // it holds.
            if (c >= 0x20 && c < 0x7F && c != '(' && c != ')' && c != '\\') safe += c;
        }
        const std::string stream = "BT /F1 16 Tf 60 760 Td (" + safe + ") Tj ET";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents " + std::to_string(5 + 2 * page) +
                          " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
        objects.push_back("<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream");
    }
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // Offsets count from the first byte of the file; the header takes 9 bytes, so object 1
        // starts at 9.
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const size_t offset : offsets) {
        char entry[32];
        // A cross-reference entry must be exactly 20 bytes, hence the ten padded digits and the
        // space before the newline.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

}  // namespace standin
