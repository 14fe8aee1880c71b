#pragma once
// The period a node of the management page's time tree stands for. The service names periods
// by texts such as "2024年5月"; the page reads them by position only: the year is the first four
// characters, the month the characters from the sixth to the one before the last.

#include <QString>

struct TimeNodePeriod
{
    QString year;
    QString month;
    QString day;  // the page's tree has no day nodes: empty but for a node export's depth 3

    bool operator==(const TimeNodePeriod&) const = default;
};

// The root "全部数据" stands for every period: all three empty.
TimeNodePeriod PeriodOfTimeNode(const QString& nodeText, bool isRoot);

// The period of the node a node export covers, by the node's depth in the tree (1 for the root,
// 2 for a year-month node, 3 for a "month.day" node under one): the root and anything deeper
// than 3 stand for every period; a depth-3 node takes its parent's year.
TimeNodePeriod PeriodOfExportNode(int depth, const QString& nodeText, const QString& parentText);
