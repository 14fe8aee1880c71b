#include "invoiceface/LeadingNumber.h"

#include <QByteArray>

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace {

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

}  // namespace

double LeadingNumber(QStringView text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && IsBlank(text[i]))
        ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    while (i < n && IsDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && IsDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    qsizetype end = i;
    // An exponent counts only when at least one digit follows it.
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        if (j < n && IsDigit(text[j])) {
            while (j < n && IsDigit(text[j]))
                ++j;
            end = j;
        }
    }
    // Only a plain decimal number is left, so the C library may finish the job
    // (rounding and overflow as the C run-time has them), in the C locale.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const QStringView number = text.mid(start, end - start);
    char small[64];
    if (number.size() < qsizetype(sizeof small)) {
        // Every character left is ASCII.
        for (qsizetype k = 0; k < number.size(); ++k)
            small[k] = char(number[k].unicode());
        small[number.size()] = '\0';
        // from_chars rounds as strtod does and is several times faster; it refuses a leading
        // "+" and leaves overflow and underflow to the C library.
        const char* first = small[0] == '+' ? small + 1 : small;
        const char* last = small + number.size();
        double value = 0;
        const auto [end, error] = std::from_chars(first, last, value);
        if (error == std::errc() && end == last)
            return value;
        return strtod_l(small, nullptr, cLocale);
    }
    const QByteArray ascii = number.toLatin1();
    return strtod_l(ascii.constData(), nullptr, cLocale);
}
