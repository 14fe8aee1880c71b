#pragma once
// Sizing the report-list screens share.

#include <QFont>

#include <span>

class CListCtrlCl;

namespace uikit {

// A list measure grown with the display scale: base + (scale - 1) * base * 0.8.
double ScaledListMeasure(double scale, int base);
// Header height 26, header and cell font heights 14 and row height 24, each grown with the scale.
void ApplyScaledListSizes(CListCtrlCl& list, double scale);
// The font those lists write their cells in at that display scale.
QFont ScaledListFont(double scale);
// Readies an invoice list for a new set of columns: grid lines, check boxes, header drag and
// full-row selection with one row selected at a time, the scaled sizes, and neither rows nor
// columns left.
void ResetCheckedInvoiceList(CListCtrlCl& list, double scale);
// Gives the column the larger of the width fitted to its widest cell text and the width fitted
// to its title.
void FitColumnToTextAndTitle(CListCtrlCl& list, int column);
// Fits every column from firstColumn to the last that way, with the list's redrawing suspended.
void FitColumnsToTextAndTitle(CListCtrlCl& list, int firstColumn);
// Widens every column from firstColumn on where a text of the given rows would not fit it.
void WidenColumnsToRows(CListCtrlCl& list, std::span<const int> rows, int firstColumn);

}  // namespace uikit
