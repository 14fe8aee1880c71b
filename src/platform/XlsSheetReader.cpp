#include "platform/XlsSheetReader.h"

#include "platform/ExcelSerialDate.h"

#include <QFileInfo>
#include <freexl.h>

namespace platform {
namespace {
// BIFF8 limits; a DIMENSIONS record claiming more is not a sheet we can have written.
constexpr unsigned kMaxXlsRows = 65536;
constexpr unsigned kMaxXlsColumns = 256;

class FreexlHandle {
public:
    FreexlHandle() = default;
    ~FreexlHandle() { if (m_handle) freexl_close(m_handle); }
    FreexlHandle(const FreexlHandle&) = delete;
    FreexlHandle& operator=(const FreexlHandle&) = delete;
    const void** out() { return &m_handle; }
    const void* get() const { return m_handle; }

private:
    const void* m_handle = nullptr;
};

std::uint16_t DateFormatId(unsigned char type)
{
    switch (type) {
    case FREEXL_CELL_DATETIME: return 22;
    case FREEXL_CELL_TIME: return 21;
    default: return 14;
    }
}

// Turns one freexl value into a cell; false for a date text freexl should never give.
bool ConvertValue(const FreeXL_CellValue& value, bool date1904, SpreadsheetCell& cell)
{
    switch (value.type) {
    case FREEXL_CELL_INT:
        cell.kind = CellKind::Number;
        cell.number = value.value.int_value;
        return true;
    case FREEXL_CELL_DOUBLE:
        cell.kind = CellKind::Number;
        cell.number = value.value.double_value;
        return true;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        cell.kind = CellKind::Text;
        cell.text = QString::fromUtf8(value.value.text_value);
        return true;
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME: {
        const auto serial = ExcelSerialFromText(QString::fromUtf8(value.value.text_value), date1904);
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
    FreexlHandle handle;
    const int opened = freexl_open(QFile::encodeName(path).constData(), handle.out());
    // freexl answers OK with no handle for some files it refuses.
    if (opened != FREEXL_OK || !handle.get()) {
        error = QStringLiteral("not a readable .xls workbook (freexl %1)").arg(opened);
        return false;
    }
    unsigned int sheetCount = 0;
    if (freexl_get_info(handle.get(), FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK || sheetCount == 0) {
        error = QStringLiteral("workbook has no sheet");
        return false;
    }
    unsigned int dateMode = FREEXL_BIFF_DATEMODE_1900;
    freexl_get_info(handle.get(), FREEXL_BIFF_DATEMODE, &dateMode);
    const bool date1904 = dateMode == FREEXL_BIFF_DATEMODE_1904;

    const char* name = nullptr;
    if (freexl_get_worksheet_name(handle.get(), 0, &name) == FREEXL_OK && name)
        sheet.name = QString::fromUtf8(name);
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(handle.get(), 0) != FREEXL_OK
        || freexl_worksheet_dimensions(handle.get(), &rows, &columns) != FREEXL_OK) {
        error = QStringLiteral("first sheet unreadable");
        return false;
    }
    if (rows > kMaxXlsRows || columns > kMaxXlsColumns) {
        error = QStringLiteral("sheet larger than the format allows");
        return false;
    }
    // freexl's dimensions are counts from the sheet's declaration; the used area comes from the cells.
    for (unsigned int row = 0; row < rows; ++row) {
        for (unsigned short column = 0; column < columns; ++column) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(handle.get(), row, column, &value) != FREEXL_OK)
                continue;
            SpreadsheetCell cell;
            cell.column = column;
            if (!ConvertValue(value, date1904, cell)) {
                error = QStringLiteral("malformed date cell");
                return false;
            }
            if (cell.kind != CellKind::Empty && sheet.cellCount() >= m_limits.maxCells) {
                error = QStringLiteral("too many cells");
                return false;
            }
            sheet.addCell(int(row), std::move(cell));
        }
    }
    return true;
}

}  // namespace platform
