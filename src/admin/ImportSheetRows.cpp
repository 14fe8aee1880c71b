#include "admin/ImportSheetRows.h"

#include "admin/ImportWorkbookLayout.h"
#include "platform/SpreadsheetReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>

QString ImportCellText(const platform::SpreadsheetCell& cell)
{
    switch (cell.kind) {
    case platform::CellKind::Text:
        return cell.text;
    case platform::CellKind::Number: {
        if (std::fabs(cell.number) < platform::kStoredTextFrom)
            return QString::number(static_cast<qint64>(cell.number));
        if (!cell.text.isEmpty())
            return cell.text;
        char text[32];
        const auto written = std::to_chars(text, text + sizeof text, cell.number, std::chars_format::general);
        return QString::fromLatin1(text, written.ptr - text);
    }
    default:
        return QString();
    }
}

std::optional<std::vector<QStringList>> ReadImportSheet(const QString& path, int columns)
{
    platform::SpreadsheetReader reader;
    if (!reader.load(path))
        return std::nullopt;
    const platform::SpreadsheetSheet& sheet = reader.sheet();
    std::vector<QStringList> rows;
    if (sheet.isEmpty())
        return rows;
    const int firstColumn = std::max(0, sheet.firstColumn());
    const int lastColumn = std::min(sheet.lastColumn(), columns - 1);
    for (int row = ImportWorkbookLayout::kFirstDataRow; row <= sheet.lastRow(); ++row) {
        QStringList texts(columns);
        for (int column = firstColumn; column <= lastColumn; ++column) {
            QString text = ImportCellText(sheet.cell(row, column));
            text.remove(QLatin1Char('\r'));
            text.remove(QLatin1Char('\n'));
            texts[column] = std::move(text);
        }
        rows.push_back(std::move(texts));
    }
    return rows;
}
