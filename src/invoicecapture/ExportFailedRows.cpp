#include "invoicecapture/ExportFailedRows.h"

#include "invoicecapture/ExcelImportLayout.h"
#include "foundation/SaveSpreadsheetFile.h"
#include "platform/MessageBox.h"
#include "platform/SpreadsheetShownValue.h"
#include "platform/SpreadsheetWriter.h"

int ExportFailedRows(const std::vector<InvoiceRowInfo>& rows, const QString& path)
{
    platform::SpreadsheetWriter writer(platform::SpreadsheetFormatForPath(path));
    bool written = writer.addSheet(QStringLiteral("错误数据"))
                   && writer.writeText(0, 0, ExcelImportLayout::NoteText())
                   && writer.writeTextRow(1, ExcelImportLayout::FailedRowHeadings());
    // The reasons name the cells where the rows now stand.
    std::vector<QStringList> texts{ExcelImportLayout::FailedRowHeadings()};
    texts.reserve(rows.size() + 1);
    int sheetRow = ExcelImportLayout::kRowsBeforeData;
    for (auto row = rows.begin(); row != rows.end(); ++row, ++sheetRow) {
        texts.push_back({row->invoiceCode, row->invoiceNumber, row->billingDate, row->totalAmount, row->checkCode,
                         platform::ReasonForMovedRow(row->errorInfo, row->sheetRow, sheetRow)});
    }
    // Each column wide enough for what it holds, up to a width that still reads: a longer reason
    // is wrapped over lines within it.
    written = written && writer.widenColumnsToShow(texts, platform::SpreadsheetWriter::kReadableWidth);
    for (std::size_t i = 0; written && i < rows.size(); ++i)
        written = writer.writeTextRowWrappingLast(ExcelImportLayout::kRowsBeforeData + int(i), texts[i + 1], rows[i].writtenCells);
    QString reason;
    if (!SaveSpreadsheetFile(writer, path, reason)) {
        platform::ShowMessage(QStringLiteral("导出文件写入失败: %1").arg(reason), platform::MsgIconError);
        return -1;
    }
    return 0;
}
