/*
 * Turns a double into the digits of a number cell: LibraryNumberText formats it, and
 * AppendXlsxNumberText may swap that text for a shorter one.
 */
#include "platform/XlsxNumberTexts.h"

#include <algorithm>

namespace platform {

std::to_chars_result LibraryNumberText(double value, char* first, char* last)
{
    const std::to_chars_result written = std::to_chars(first, last, value, std::chars_format::general, 16);
    // to_chars writes 1e+20 where %G gives 1E+20.
    if (written.ec == std::errc())
        std::replace(first, written.ptr, 'e', 'E');
    return written;
}

void AppendXlsxNumberText(double value, std::string& out)
{
    char library[40];
    const auto [last, ec] = LibraryNumberText(value, library, library + sizeof library);
    if (ec != std::errc())
        return;
    // Only a text of 16 digits can come out shorter: the others stand as the library writes them.
    if (last - library > 15) {
        double read = 0;
        const auto [end, readError] = std::from_chars(library, last, read);
        char shortest[40];
        if (readError == std::errc() && end == last) {
            const auto [written, wrote] = std::to_chars(shortest, shortest + sizeof shortest, read);
            // 65.95999999999999 has 17 characters and its shortest text 65.96 has 5, so the short
            // one is taken. A shortest text with an exponent is passed over.
            if (wrote == std::errc() && written - shortest < last - library && std::find(shortest, written, 'e') == written) {
                out.append(shortest, std::size_t(written - shortest));
                return;
            }
        }
    }
    out.append(library, std::size_t(last - library));
}

}  // namespace platform
