/*
 * Converts between the editor's rows and the single goods-line text. Joining escapes nothing, so
 * rows survive the way back only if their values pass IsWholeGoodsValue first.
 */
#include "invoicecapture/DetailRowText.h"

#include "invoiceface/GoodsRows.h"

#include <QStringList>

namespace {
const QString kRowSeparator = QStringLiteral("&&");
const QString kCellSeparator = QStringLiteral("&0_0&");
}  // namespace

std::vector<KeyedTexts> SplitDetailRows(const QString& text)
{
    std::vector<KeyedTexts> rows;
    for (const GoodsRow& goodsRow : ParseGoodsRows(text, QString())) {
        KeyedTexts row;
        for (const InvFieldInfo& cell : goodsRow)
            row.emplace_back(cell.FieldName, cell.strValue);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Two rows, a=1 b=2 and a=3, become "a:1&0_0&b:2&&a:3"; no rows give an empty text.
QString JoinDetailRows(const std::vector<KeyedTexts>& rows)
{
    QStringList rowTexts;
    for (const KeyedTexts& row : rows) {
        QStringList cells;
        for (const auto& [key, value] : row)
            cells << key + QLatin1Char(':') + value;
        rowTexts << cells.join(kCellSeparator);
    }
    return rowTexts.join(kRowSeparator);
}

QString EmptyDetailRow(const std::vector<QString>& cellKeys)
{
    QStringList cells;
    for (const QString& key : cellKeys)
        cells << key + QLatin1Char(':');
    return cells.join(kCellSeparator);
}

bool IsWholeGoodsValue(const QString& value)
{
    // "A&" before "&&" would read "A&&&" and split one character early, leaving a stray "&" at the
    // start of the next row.
    if (value.contains(kRowSeparator) || value.contains(kCellSeparator))
        return false;
    // A separator that follows would complete these into one.
    return !value.endsWith(QLatin1Char('&')) && !value.endsWith(QStringLiteral("&0_0"));
}
