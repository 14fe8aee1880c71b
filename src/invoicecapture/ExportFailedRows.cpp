#include "invoicecapture/ExportFailedRows.h"

#include "invoicecapture/ExcelImportLayout.h"
#include "platform/MessageBox.h"
#include "platform/SpreadsheetWriter.h"

namespace {

bool WriteRow(platform::SpreadsheetWriter& writer, int row, const QStringList& cells)
{
    for (int column = 0; column < cells.size(); ++column) {
        // A text over the cell limit keeps its beginning rather than losing the row.
        if (!writer.writeText(row, column, cells[column].left(platform::SpreadsheetWriter::kMaxTextLength)))
            return false;
    }
    return true;
}

}  // namespace

int ExportFailedRows(const std::vector<InvoiceRowInfo>& rows, const QString& path)
{
    platform::SpreadsheetWriter writer(platform::SpreadsheetFormatForPath(path));
    bool written = writer.addSheet(QStringLiteral("错误数据"))
                   && writer.writeText(0, 0, ExcelImportLayout::NoteText())
                   && WriteRow(writer, 1, ExcelImportLayout::FailedRowHeadings());
    int sheetRow = ExcelImportLayout::kRowsBeforeData;
    for (auto row = rows.begin(); written && row != rows.end(); ++row, ++sheetRow) {
        written = WriteRow(writer, sheetRow, {row->invoiceCode, row->invoiceNumber, row->billingDate, row->totalAmount,
                                              row->checkCode, row->errorInfo});
    }
    written = written && writer.save(path);
    if (!written) {
        platform::ShowMessage(QStringLiteral("导出文件写入失败: %1").arg(writer.errorString()), platform::MsgIconError);
        return -1;
    }
    return 0;
}
