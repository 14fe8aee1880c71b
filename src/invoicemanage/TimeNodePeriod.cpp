/*
 * Cuts year, month and day out of tree node texts by position, leaving empty whatever a node does
 * not fix.
 */
#include "invoicemanage/TimeNodePeriod.h"

#include <algorithm>

TimeNodePeriod PeriodOfTimeNode(const QString& nodeText, bool isRoot)
{
    TimeNodePeriod period;
    if (isRoot) return period;
    constexpr qsizetype kMonthStart = 5;
    period.year = nodeText.left(4);
    // "2024年12月" has 8 characters, so 8 - 5 - 1 = 2 are taken: "12". Texts under 7 characters give
    // an empty month.
    period.month = nodeText.mid(kMonthStart, std::max<qsizetype>(0, nodeText.size() - kMonthStart - 1));
    return period;
}

TimeNodePeriod PeriodOfExportNode(int depth, const QString& nodeText, const QString& parentText)
{
    if (depth == 2)
        return PeriodOfTimeNode(nodeText, false);
    TimeNodePeriod period;
    if (depth == 3) {
        // "5.12" under "2024年5月" gives 2024, 5 and 12.
        const qsizetype dot = nodeText.indexOf(QLatin1Char('.'));
        period.year = parentText.left(4);
        period.month = dot < 0 ? nodeText : nodeText.left(dot);
        period.day = dot < 0 ? QString() : nodeText.mid(dot + 1);
    }
    return period;
}
