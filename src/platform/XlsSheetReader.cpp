#include "platform/XlsSheetReader.h"

#include "platform/ExcelSerialDate.h"
#include "platform/XlsChildRead.h"

#include <QFileInfo>
#include <freexl.h>

namespace platform {
namespace {
std::uint16_t DateFormatId(unsigned char type)
{
    switch (type) {
    case FREEXL_CELL_DATETIME: return 22;
    case FREEXL_CELL_TIME: return 21;
    default: return 14;
    }
}

// Turns one freexl value into a cell; false for a date text freexl should never give.
bool ConvertValue(const XlsRawCell& value, bool date1904, SpreadsheetCell& cell)
{
    switch (value.type) {
    case FREEXL_CELL_INT:
        cell.kind = CellKind::Number;
        cell.number = double(value.intValue);
        return true;
    case FREEXL_CELL_DOUBLE:
        cell.kind = CellKind::Number;
        cell.number = value.doubleValue;
        return true;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        cell.kind = CellKind::Text;
        cell.text = QString::fromUtf8(value.text.data(), qsizetype(value.text.size()));
        return true;
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: {
        const auto serial = ExcelSerialFromText(QString::fromUtf8(value.text.data(), qsizetype(value.text.size())), date1904);
        if (!serial)
            return false;
        cell.kind = CellKind::Number;
        cell.number = *serial;
        cell.isDate = true;
        cell.numberFormatId = DateFormatId(value.type);
        return true;
    }
    default:
        return true;  // empty
    }
}
}  // namespace

bool XlsSheetReader::readFirstSheet(const QString& path, SpreadsheetSheet& sheet, QString& error)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        error = QStringLiteral("文件不存在: %1").arg(path);
        return false;
    }
    if (info.size() > m_limits.maxXlsFileBytes) {
        error = QStringLiteral("workbook too large");
        return false;
    }
    bool date1904 = false;
    const auto onInfo = [&](const XlsRawSheetInfo& read, QString&) {
        date1904 = read.date1904;
        sheet.name = QString::fromUtf8(read.name.data(), qsizetype(read.name.size()));
        return true;
    };
    // freexl's dimensions are counts from the sheet's declaration; the used area comes from the cells.
    const auto onCell = [&](const XlsRawCell& value, QString& cellError) {
        SpreadsheetCell cell;
        cell.column = value.column;
        if (!ConvertValue(value, date1904, cell)) {
            cellError = QStringLiteral("malformed date cell");
            return false;
        }
        sheet.addCell(int(value.row), std::move(cell));
        return true;
    };
    return XlsChildRead::Run(QFile::encodeName(path), m_limits.maxCells, onInfo, onCell, error);
}

}  // namespace platform
