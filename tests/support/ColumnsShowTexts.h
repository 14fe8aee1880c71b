#pragma once
// Whether the columns of a workbook are wide enough to show texts on one line, as a spreadsheet
// program sizes them: a column's width counts digits of the workbook's default font, and a text
// fits where its drawn width in that font is no more than that many digits.

#include "support/XlsxSheetLayout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QStringList>

#include <vector>

namespace testsupport {

// The texts of rows (a row's text at its column) that the columns of layout cut off, drawn in
// font, each as "column: text"; none when every text shows whole. A column without a width of
// its own has the default 8.43 digits.
inline QStringList TextsCutOff(const XlsxSheetLayout& layout, const std::vector<QStringList>& rows, const QFont& font)
{
    constexpr double kDefaultWidth = 8.43;
    const QFontMetricsF metrics(font);
    const double digit = metrics.horizontalAdvance(QLatin1Char('0'));
    QStringList cut;
    for (const QStringList& row : rows) {
        for (int column = 0; column < row.size(); ++column) {
            const double width = layout.columnWidths.value(column, kDefaultWidth);
            if (metrics.horizontalAdvance(row[column]) > width * digit)
                cut << QStringLiteral("%1: %2 (%3 digits wide, needs %4)")
                           .arg(column)
                           .arg(row[column])
                           .arg(width)
                           .arg(metrics.horizontalAdvance(row[column]) / digit);
        }
    }
    return cut;
}

}  // namespace testsupport
