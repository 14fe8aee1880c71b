#include "admin/FailedRowsWorkbook.h"

#include "foundation/SaveSpreadsheetFile.h"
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
    bool written = writer.addSheet(QStringLiteral("错误数据")) && writer.writeWrappedText(0, 0, description)
                   && writer.setRowHeight(0, kDescriptionHeight) && writer.mergeCells(0, 0, 0, lastColumn)
                   && writer.writeTextRow(1, titles);
    int sheetRow = 2;
    for (auto row = rows.begin(); written && row != rows.end(); ++row, ++sheetRow)
        written = writer.writeTextRow(sheetRow, row->texts, row->cells);
    QString reason;
    const bool saved = SaveSpreadsheetFile(writer, path, reason);
    if (!saved && error)
        *error = reason;
    return saved;
}

}  // namespace FailedRowsWorkbook
