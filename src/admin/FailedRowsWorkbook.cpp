/*
 * Lays out the failed rows under a merged description and a title row, then saves the workbook
 * through SaveSpreadsheetFile. All texts are prepared before the first cell is written, because
 * the column widths are worked out from them.
 */
#include "admin/FailedRowsWorkbook.h"

#include "foundation/SaveSpreadsheetFile.h"
#include "platform/SpreadsheetShownValue.h"
#include "platform/SpreadsheetWriter.h"

namespace FailedRowsWorkbook {

namespace {

constexpr double kDescriptionHeight = 110;

}  // namespace

bool Write(const QString& path, const QString& description, const QStringList& titles,
           const std::vector<Row>& rows, QString* error)
{
    platform::SpreadsheetWriter writer(platform::SpreadsheetFormat::Xlsx, platform::SpreadsheetWriter::Memory::Constant);
    const int lastColumn = static_cast<int>(titles.size()) - 1;
    constexpr int kFirstRow = 2;
    // Starts with the titles, so that they count towards the column widths too; the text of
    // rows[i] is therefore at texts[i + 1].
    std::vector<QStringList> texts{titles};
    texts.reserve(rows.size() + 1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        QStringList row = rows[i].texts;
        // The reason names cells by their place in the user's sheet, but the row moves: rows[4]
        // lands on row 6 here, so its reason is adapted from sourceRow to 6.
        if (!row.isEmpty())
            row.back() = platform::ReasonForMovedRow(row.back(), rows[i].sourceRow, kFirstRow + int(i));
        texts.push_back(std::move(row));
    }
    // Each column wide enough for what it holds, up to a width that still reads: a longer reason
    // is wrapped over lines within it.
    bool written = writer.addSheet(QStringLiteral("错误数据"))
                   && writer.widenColumnsToShow(texts, platform::SpreadsheetWriter::kReadableWidth)
                   && writer.writeWrappedText(0, 0, description) && writer.setRowHeight(0, kDescriptionHeight)
                   && writer.mergeCells(0, 0, 0, lastColumn) && writer.writeTextRow(1, titles);
    for (std::size_t i = 0; written && i < rows.size(); ++i)
        written = writer.writeTextRowWrappingLast(kFirstRow + int(i), texts[i + 1], rows[i].cells);
    QString reason;
    const bool saved = SaveSpreadsheetFile(writer, path, reason);
    if (!saved && error)
        *error = reason;
    return saved;
}

}  // namespace FailedRowsWorkbook
