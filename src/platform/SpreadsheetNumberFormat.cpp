#include "platform/SpreadsheetNumberFormat.h"

#include <QString>

namespace platform {

bool IsBuiltInDateFormat(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// A custom format shows a date or time when it has a d, m, y, h or s outside quoted text,
// escapes, fills, paddings and bracketed colours or conditions ([h], [mm], [ss] count as time).
bool IsDateFormatCode(QStringView code)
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
                && QStringView(u"hms").contains(inside.at(0)))
                return true;
            i = close;
        } else if (QStringView(u"dmyhs").contains(c)) {
            return true;
        }
    }
    return false;
}

}  // namespace platform
