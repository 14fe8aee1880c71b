#include "admin/ImportSheetRows.h"

#include "admin/ImportWorkbookLayout.h"
#include "platform/SpreadsheetReader.h"
#include "platform/SpreadsheetShownValue.h"

#include <QHash>

#include <algorithm>
#include <utility>

namespace {
// Texts without their carriage returns and line feeds. Cells of one shared text hold the same
// characters, so its clean text is made once and shared by them all, where cleaning each cell
// would give every one a copy of its own. A text is known by where its characters lie, which is
// sound only for texts the sheet keeps alive while the rows are built: its cells' own texts.
class LineBreakFreeTexts {
public:
    QString of(const QString& text, const platform::SpreadsheetCell& cell)
    {
        const bool kept = text.constData() == cell.text.constData();
        const std::pair<const QChar*, qsizetype> key(text.constData(), text.size());
        if (kept) {
            if (const auto found = m_clean.constFind(key); found != m_clean.cend())
                return found.value();
        }
        if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
            return text;
        QString clean = text;
        clean.remove(QLatin1Char('\r'));
        clean.remove(QLatin1Char('\n'));
        if (kept)
            m_clean.insert(key, clean);
        return clean;
    }

private:
    QHash<std::pair<const QChar*, qsizetype>, QString> m_clean;
};
}  // namespace

std::optional<std::vector<ImportSheetRow>> ReadImportSheet(const QString& path, int columns, QString* error)
{
    platform::SpreadsheetReader reader;
    if (!reader.load(path)) {
        if (error)
            *error = reader.failureText();
        return std::nullopt;
    }
    const platform::SpreadsheetSheet& sheet = reader.sheet();
    std::vector<ImportSheetRow> rows;
    if (sheet.isEmpty())
        return rows;
    const int firstColumn = std::max(0, sheet.firstColumn());
    const int lastColumn = std::min(sheet.lastColumn(), columns - 1);
    LineBreakFreeTexts lineBreakFree;
    for (int row = ImportWorkbookLayout::kFirstDataRow; row <= sheet.lastRow(); ++row) {
        ImportSheetRow read;
        read.texts.resize(columns);
        bool blank = true;
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const platform::SpreadsheetCell& cell = sheet.cell(row, column);
            const platform::ShownCellValue shown = platform::ShownValueOf(cell, sheet.date1904);
            if (shown.numberPastExactDigits)
                read.pastExactNumbers.emplace(column, cell.number);
            read.texts[column] = lineBreakFree.of(shown.text, cell);
            blank = blank && read.texts[column].isEmpty();
        }
        if (!blank)
            rows.push_back(std::move(read));
    }
    return rows;
}
