/*
 * Reads year, month and day out of loosely typed texts by splitting at "-" and taking the leading
 * whole number of each piece. The two readers differ in how they treat gaps: a basic field becomes
 * an invalid date, a travel leg falls back to defaults.
 */
#include "invoicecapture/FieldEditorDates.h"

#include "foundation/CCommonTool.h"

#include <QRegularExpression>
#include <limits>
#include <vector>

namespace {

// The whole number at the start of a piece's digits and points (as C's atoi reads it),
// saturated; 0 when it has none.
int WholeNumber(const QString& piece)
{
    const QString digits = theCommonTool.FilterNumberText(piece);
    long long number = 0;
    for (const QChar c : digits) {
        if (!c.isDigit())
            break;
        // Checking after each digit keeps the long long far from overflow however long the text
        // is; "5.9" stops at the point and gives 5.
        number = number * 10 + c.digitValue();
        if (number > std::numeric_limits<int>::max())
            return std::numeric_limits<int>::max();
    }
    return int(number);
}

std::vector<QString> DatePieces(const QString& text)
{
    return theCommonTool.SplitString(QStringLiteral("-"), text);
}

}  // namespace

QDate BasicFieldDate(const QString& text)
{
    QString compact = text;
    compact.remove(QRegularExpression(QStringLiteral("\\s")));
    const std::vector<QString> pieces = DatePieces(compact);
    if (pieces.size() < 3)
        return {};
    const int year = WholeNumber(pieces[0]);
    const int month = WholeNumber(pieces[1]);
    const int day = WholeNumber(pieces[2]);
    if (year == 0 || month == 0 || day == 0)
        return {};
    // QDate rejects impossible days itself, so "2021-2-30" comes back invalid.
    return QDate(year, month, day);
}

QDate TravelLegDate(const QString& text)
{
    if (text.isEmpty())
        return {};
    int year = 1990;
    int month = 1;
    int day = 1;
    const std::vector<QString> pieces = DatePieces(text);
    if (pieces.size() >= 3) {
        year = WholeNumber(pieces[0]);
        month = WholeNumber(pieces[1]);
        day = WholeNumber(pieces[2]);
    }
    // "2021-0-0" gives 2021-01-01, but a zero year stays invalid because QDate has no year 0.
    return QDate(year, month == 0 ? 1 : month, day == 0 ? 1 : day);
}
