#include "platform/SpreadsheetNumberFormat.h"

#include <QString>

namespace platform {

bool IsBuiltInDateFormat(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

namespace {

// Calls onLetter with each lower-cased character of a format code that is not quoted text, an
// escape, a fill, a padding or a bracketed colour or condition; a bracketed run of h, m or s
// ([h], [mm], [ss]) comes as its letter. onLetter returns true to stop; so does the call.
template <class OnLetter>
bool ForEachFormatLetter(QStringView code, OnLetter onLetter)
{
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i).toLower();
        if (c == u'"') {
            const qsizetype close = code.indexOf(u'"', i + 1);
            if (close < 0)
                return false;
            i = close;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i + 1);
            if (close < 0)
                return false;
            const QString inside = code.mid(i + 1, close - i - 1).toString().toLower();
            if (!inside.isEmpty() && inside.count(inside.at(0)) == inside.size()
                && QStringView(u"hms").contains(inside.at(0)) && onLetter(inside.at(0)))
                return true;
            i = close;
        } else if (onLetter(c)) {
            return true;
        }
    }
    return false;
}

}  // namespace

// A custom format shows a date or time when it has a d, m, y, h or s outside quoted text,
// escapes, fills, paddings and bracketed colours or conditions ([h], [mm], [ss] count as time).
bool IsDateFormatCode(QStringView code)
{
    return ForEachFormatLetter(code, [](QChar c) { return QStringView(u"dmyhs").contains(c); });
}

// An m stands for minutes beside an h or an s, else for the month.
DateFormatParts DateFormatPartsOf(int id, QStringView code)
{
    DateFormatParts parts;
    if (!code.isEmpty()) {
        bool month = false;
        ForEachFormatLetter(code, [&](QChar c) {
            parts.date = parts.date || c == u'y' || c == u'd';
            parts.time = parts.time || c == u'h' || c == u's';
            month = month || c == u'm';
            return false;
        });
        parts.date = parts.date || (month && !parts.time);
        return parts;
    }
    const bool timeOnly = (id >= 18 && id <= 21) || (id >= 45 && id <= 47);
    parts.date = IsBuiltInDateFormat(id) && !timeOnly;
    parts.time = timeOnly || id == 22;
    return parts;
}

bool IsZeroPatternFormatCode(QStringView code)
{
    return !code.isEmpty() && code.size() <= kLongestZeroPattern && code.count(u'0') == code.size();
}

}  // namespace platform
