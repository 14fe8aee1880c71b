#pragma once
// The period a node of the management page's time tree stands for. The service names periods
// by texts such as "2024年5月"; the page reads them by position only: the year is the first four
// characters, the month the characters from the sixth to the one before the last.

#include <QString>

struct TimeNodePeriod
{
    QString year;
    QString month;
    QString day;  // the tree has no day nodes: always empty

    bool operator==(const TimeNodePeriod&) const = default;
};

// The root "全部数据" stands for every period: all three empty.
TimeNodePeriod PeriodOfTimeNode(const QString& nodeText, bool isRoot);
