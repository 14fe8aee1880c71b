#include "invoicemanage/TimeNodePeriod.h"

#include <algorithm>

TimeNodePeriod PeriodOfTimeNode(const QString& nodeText, bool isRoot)
{
    TimeNodePeriod period;
    if (isRoot) return period;
    constexpr qsizetype kMonthStart = 5;
    period.year = nodeText.left(4);
    period.month = nodeText.mid(kMonthStart, std::max<qsizetype>(0, nodeText.size() - kMonthStart - 1));
    return period;
}
