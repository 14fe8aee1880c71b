/*
 * Finds the row holding a sheet's column titles by comparing its text cells, column by column,
 * with the expected titles.
 */
#include "platform/SpreadsheetTitleRow.h"

#include "platform/SpreadsheetSheet.h"

namespace platform {
namespace {
QString Comparable(QString title)
{
    title.remove(QLatin1Char('*'));
    title.remove(QLatin1Char(' '));
    return title.trimmed().toCaseFolded();
}
}  // namespace

int FindTitleRow(const SpreadsheetSheet& sheet, const QStringList& titles)
{
    if (sheet.isEmpty() || titles.isEmpty())
        return -1;
    QStringList wanted;
    for (const QString& title : titles)
        wanted << Comparable(title);
    for (int row = sheet.firstRow(); row <= sheet.lastRow(); ++row) {
        int matching = 0;
        for (int column = 0; column < wanted.size(); ++column) {
            const SpreadsheetCell cell = sheet.cell(row, column);
            matching += cell.kind == CellKind::Text && Comparable(cell.text) == wanted.at(column);
        }
        // Strictly more than half: of four titles, two matches give 4 > 4 and the search goes on,
        // while three settle it.
        if (2 * matching > wanted.size())
            return row;
    }
    return -1;
}

}  // namespace platform
