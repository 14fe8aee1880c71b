// Arbitrary number format codes, as a workbook's styles may state them, showing arbitrary numbers:
// the first 8 bytes are the number, the rest the code in UTF-8. A code is shown or refused, never
// more than a bounded text.
#include "platform/SpreadsheetNumberFormat.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < sizeof(double))
        return 0;
    double number = 0;
    std::memcpy(&number, data, sizeof number);
    const QString code = QString::fromUtf8(reinterpret_cast<const char*>(data) + sizeof number, qsizetype(size - sizeof number));
    for (const double value : {number, -number, 0.0, 1062345678.0, 0.5}) {
        const std::optional<QString> shown = platform::FormattedNumberText(value, code);
        // Digits of a number below 2^53 and the code's own characters, nothing more.
        if (shown && shown->size() > code.size() + 64)
            __builtin_trap();
    }
    return 0;
}
