#pragma once
// Small helpers of the users page tests.

#include "uikit/CListCtrlCl.h"

#include <QStringList>

namespace admintest {

// The first row whose cell in that column holds the text; -1 when none does.
inline int RowOf(const CListCtrlCl& list, int column, const QString& text)
{
    for (int row = 0; row < list.GetItemCount(); ++row) {
        if (list.GetItemText(row, column) == text)
            return row;
    }
    return -1;
}

inline QStringList RowTexts(const CListCtrlCl& list, int row)
{
    QStringList cells;
    for (int column = 0; column < list.GetColumnCount(); ++column)
        cells << list.GetItemText(row, column);
    return cells;
}

inline QStringList ColumnTexts(const CListCtrlCl& list, int column)
{
    QStringList cells;
    for (int row = 0; row < list.GetItemCount(); ++row)
        cells << list.GetItemText(row, column);
    return cells;
}

}  // namespace admintest
