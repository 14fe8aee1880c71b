#pragma once
// The one form of "_xHHHH_" that .xlsx texts use for characters XML cannot hold: "_x", exactly
// four hex digits, "_". The writer protects just this form and the reader decodes just this
// form, so any other look-alike ("_x 041_", "_x+041_", "_x041_") stays the text it is.

#include <QStringView>

namespace platform {

inline bool IsXlsxEscapeHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Whether "_xHHHH_" starts at text[at].
inline bool StartsXlsxEscape(QStringView text, qsizetype at)
{
    if (at < 0 || at + 7 > text.size())
        return false;
    const char16_t* c = text.utf16() + at;
    return c[0] == u'_' && c[1] == u'x' && IsXlsxEscapeHexDigit(c[2]) && IsXlsxEscapeHexDigit(c[3])
        && IsXlsxEscapeHexDigit(c[4]) && IsXlsxEscapeHexDigit(c[5]) && c[6] == u'_';
}

// The code the escape starting at text[at] stands for; StartsXlsxEscape(text, at) must hold.
inline char16_t XlsxEscapeCode(QStringView text, qsizetype at)
{
    char16_t code = 0;
    for (qsizetype i = at + 2; i < at + 6; ++i) {
        const char16_t c = text.utf16()[i];
        const int digit = c <= u'9' ? c - u'0' : (c | 0x20) - u'a' + 10;
        code = char16_t(code * 16 + digit);
    }
    return code;
}

}  // namespace platform
