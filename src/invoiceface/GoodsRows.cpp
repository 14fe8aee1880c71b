#include "invoiceface/GoodsRows.h"

#include <QStringList>

namespace {

// Pieces between separators: adjacent separators and a leading one give empty pieces, the rest
// after the last separator counts only when it is not empty.
QStringList SplitPieces(const QString& text, const QString& separator)
{
    QStringList pieces = text.split(separator, Qt::KeepEmptyParts);
    if (!pieces.isEmpty() && pieces.last().isEmpty())
        pieces.removeLast();
    return pieces;
}

}  // namespace

GoodsRows ParseGoodsRows(const QString& text, const QString& missingValue)
{
    GoodsRows rows;
    const QString rowSeparator = QStringLiteral("&&");
    const QString cellSeparator = QStringLiteral("&0_0&");
    for (const QString& rowText : SplitPieces(text, rowSeparator)) {
        GoodsRow row;
        for (const QString& cellText : SplitPieces(rowText, cellSeparator)) {
            InvFieldInfo cell;
            const qsizetype colon = cellText.indexOf(QLatin1Char(':'));
            if (colon < 0) {
                cell.FieldName = cellText;
                cell.strValue = missingValue;
            } else {
                cell.FieldName = cellText.left(colon);
                cell.strValue = cellText.mid(colon + 1);
                if (cell.strValue.isEmpty())
                    cell.strValue = missingValue;
            }
            row.push_back(std::move(cell));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}
