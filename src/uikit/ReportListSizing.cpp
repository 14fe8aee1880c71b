/*
 * Derives the list's header, row and font sizes from the display scale and fits column widths to
 * their contents. The whole-list fit applies the single-column one to each column in turn, and the
 * reset applies the scaled sizes before emptying the list.
 */
#include "uikit/ReportListSizing.h"

#include "uikit/CListCtrlCl.h"
#include "uikit/CellFont.h"

#include <algorithm>

namespace uikit {

double ScaledListMeasure(double scale, int base)
{
    // Scale 1.5 turns 14 into 0.5 * 14 * 0.8 + 14 = 19.6; callers that need whole numbers cut this
    // to 19.
    return (scale - 1.0) * base * 0.8 + base;
}

QFont ScaledListFont(double scale)
{
    return MakeCellFont(static_cast<int>(ScaledListMeasure(scale, 14)), 0);
}

void ApplyScaledListSizes(CListCtrlCl& list, double scale)
{
    list.SetHeaderHeight(static_cast<float>(ScaledListMeasure(scale, 26)));
    list.SetHeaderFontSize(static_cast<int>(ScaledListMeasure(scale, 14)), 0);
    list.SetRowHeight(static_cast<int>(ScaledListMeasure(scale, 24)));
    list.SetFontSize(static_cast<int>(ScaledListMeasure(scale, 14)), 0);
}

void ResetCheckedInvoiceList(CListCtrlCl& list, double scale)
{
    list.SetExtendedStyle(CListCtrlCl::kGridLines | CListCtrlCl::kCheckBoxes | CListCtrlCl::kHeaderDragDrop |
                          CListCtrlCl::kFullRowSelect);
    list.setSelectionMode(QAbstractItemView::SingleSelection);
    ApplyScaledListSizes(list, scale);
    list.DeleteAllItems();
    // The later columns move down after each deletion, so column 0 is the one to delete until none
    // is left.
    while (list.GetColumnCount() > 0)
        list.DeleteColumn(0);
}

void FitColumnToTextAndTitle(CListCtrlCl& list, int column)
{
    list.SetColumnWidth(column, -1);
    // Read back at once, because the next fit overwrites the column's width.
    const int textWidth = list.GetColumnWidth(column);
    list.SetColumnWidth(column, -2);
    const int titleWidth = list.GetColumnWidth(column);
    list.SetColumnWidth(column, std::max(textWidth, titleWidth));
}

void FitColumnsToTextAndTitle(CListCtrlCl& list, int firstColumn)
{
    list.SetRedraw(false);
    for (int column = firstColumn; column < list.GetColumnCount(); ++column)
        FitColumnToTextAndTitle(list, column);
    list.SetRedraw(true);
}

void WidenColumnsToRows(CListCtrlCl& list, std::span<const int> rows, int firstColumn)
{
    for (int column = firstColumn; column < list.GetColumnCount(); ++column)
        list.WidenColumnToRows(column, rows);
}

}  // namespace uikit
