#include "platform/XlsSheetReader.h"

#include "platform/ExcelSerialDate.h"
#include "platform/SpreadsheetTextBudget.h"
#include "platform/XlsChildRead.h"
#include "platform/XlsRecordDecoder.h"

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

// Builds the sheet from what the reader process sends, within the bound on its text.
class SheetBuilder final : public XlsRecordSink {
public:
    SheetBuilder(SpreadsheetSheet& sheet, SpreadsheetTextBudget text) : m_sheet(sheet), m_text(text) {}

    // The counts are the reader's (within the caps): they size the sheet, the cells fill it.
    // freexl's own dimensions are the sheet's declaration; the used area comes from the cells.
    bool sheetInfo(QString name, bool date1904, qsizetype rows, qsizetype cells, QString&) override
    {
        m_sheet.name = std::move(name);
        m_date1904 = date1904;
        m_sheet.reserve(qMin(rows, cells), cells);
        return true;
    }
    bool number(int row, int column, double value, QString&) override
    {
        SpreadsheetCell cell;
        cell.column = column;
        cell.kind = CellKind::Number;
        cell.number = value;
        m_sheet.addCell(row, std::move(cell));
        return true;
    }
    bool text(int row, int column, QString text, QString& error) override
    {
        if (!m_text.take(text.size(), error))
            return false;
        SpreadsheetCell cell;
        cell.column = column;
        cell.kind = CellKind::Text;
        cell.text = std::move(text);
        m_sheet.addCell(row, std::move(cell));
        return true;
    }
    // freexl hands dates over as text; they are turned back into serial numbers.
    bool date(int row, int column, unsigned char type, const char* utf8, qsizetype size, QString& error) override
    {
        const auto serial = ExcelSerialFromText(QString::fromUtf8(utf8, size), m_date1904);
        if (!serial) {
            error = QStringLiteral("malformed date cell");
            return false;
        }
        SpreadsheetCell cell;
        cell.column = column;
        cell.kind = CellKind::Number;
        cell.number = *serial;
        cell.isDate = true;
        cell.numberFormatId = DateFormatId(type);
        m_sheet.addCell(row, std::move(cell));
        return true;
    }

    bool overspent() const { return m_text.overspent(); }

private:
    SpreadsheetSheet& m_sheet;
    SpreadsheetTextBudget m_text;
    bool m_date1904 = false;
};
}  // namespace

bool XlsSheetReader::readFirstSheet(const QString& path, SpreadsheetSheet& sheet, QString& error)
{
    m_failure = SpreadsheetReadFailure::None;
    const QFileInfo info(path);
    if (!info.isFile()) {
        m_failure = SpreadsheetReadFailure::Unopenable;
        error = QStringLiteral("no such file");
        return false;
    }
    if (info.size() > m_limits.maxXlsFileBytes) {
        m_failure = SpreadsheetReadFailure::TooLarge;
        error = QStringLiteral("workbook too large");
        return false;
    }
    SheetBuilder builder(sheet, SpreadsheetTextBudget(m_limits.textBytesFor(info.size())));
    XlsChildRead::Bounds bounds;
    bounds.maxCells = m_limits.maxCells;
    bounds.addressSpaceBytes = m_limits.xlsReaderAddressSpaceFor(info.size());
    if (XlsChildRead::Run(QFile::encodeName(path), bounds, builder, error, &m_failure))
        return true;
    if (builder.overspent())
        m_failure = SpreadsheetReadFailure::TooLarge;
    return false;
}

}  // namespace platform
