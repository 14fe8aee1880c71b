#include "admin/ImportSheetRows.h"

#include "admin/ImportWorkbookLayout.h"
#include "platform/ShortestNumberText.h"
#include "platform/SpreadsheetReader.h"

#include <QHash>

#include <algorithm>
#include <cmath>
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
        return platform::ShortestGeneralNotationText(cell.number);
    }
    default:
        return QString();
    }
}

std::optional<std::vector<QStringList>> ReadImportSheet(const QString& path, int columns, QString* error)
{
    platform::SpreadsheetReader reader;
    if (!reader.load(path)) {
        if (error)
            *error = reader.failureText();
        return std::nullopt;
    }
    const platform::SpreadsheetSheet& sheet = reader.sheet();
    std::vector<QStringList> rows;
    if (sheet.isEmpty())
        return rows;
    const int firstColumn = std::max(0, sheet.firstColumn());
    const int lastColumn = std::min(sheet.lastColumn(), columns - 1);
    LineBreakFreeTexts lineBreakFree;
    for (int row = ImportWorkbookLayout::kFirstDataRow; row <= sheet.lastRow(); ++row) {
        QStringList texts(columns);
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const platform::SpreadsheetCell& cell = sheet.cell(row, column);
            texts[column] = lineBreakFree.of(ImportCellText(cell), cell);
        }
        rows.push_back(std::move(texts));
    }
    return rows;
}
