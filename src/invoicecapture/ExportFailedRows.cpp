#include "invoicecapture/ExportFailedRows.h"

#include "invoicecapture/ExcelImportLayout.h"
#include "foundation/SaveSpreadsheetFile.h"
#include "platform/MessageBox.h"
#include "platform/SpreadsheetWriter.h"

int ExportFailedRows(const std::vector<InvoiceRowInfo>& rows, const QString& path)
{
    platform::SpreadsheetWriter writer(platform::SpreadsheetFormatForPath(path));
    bool written = writer.addSheet(QStringLiteral("错误数据"))
                   && writer.writeText(0, 0, ExcelImportLayout::NoteText())
                   && writer.writeTextRow(1, ExcelImportLayout::FailedRowHeadings());
    int sheetRow = ExcelImportLayout::kRowsBeforeData;
    for (auto row = rows.begin(); written && row != rows.end(); ++row, ++sheetRow) {
        written = writer.writeTextRow(sheetRow,
                                      {row->invoiceCode, row->invoiceNumber, row->billingDate, row->totalAmount,
                                       row->checkCode, row->errorInfo},
                                      row->writtenCells);
    }
    QString reason;
    if (!SaveSpreadsheetFile(writer, path, reason)) {
        platform::ShowMessage(QStringLiteral("导出文件写入失败: %1").arg(reason), platform::MsgIconError);
        return -1;
    }
    return 0;
}
