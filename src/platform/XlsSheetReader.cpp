#include "platform/XlsSheetReader.h"

#include "platform/SpreadsheetNumberFormat.h"
#include "platform/SpreadsheetTextBudget.h"
#include "platform/XlsChildRead.h"
#include "platform/XlsRecordDecoder.h"

#include <QFileInfo>
#include <QHash>

#include <vector>

namespace platform {
namespace {
// The text a spreadsheet program shows for an error value of a .xls cell.
QString ErrorText(std::uint8_t code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    default: return QStringLiteral("#N/A");
    }
}

// Builds the sheet from what the reader process sends, within the bound on its text, as the
// .xlsx reader builds it from the same cells: a date is its serial number with isDate, a Boolean
// 0 or 1, an error its code text.
class SheetBuilder final : public XlsRecordSink {
public:
    SheetBuilder(SpreadsheetSheet& sheet, SpreadsheetTextBudget text) : m_sheet(sheet), m_text(text) {}

    // The counts are the reader's (within the caps): they size the sheet, the cells fill it.
    bool sheetInfo(QString name, bool date1904, qsizetype rows, qsizetype cells, QString&) override
    {
        m_sheet.name = std::move(name);
        m_sheet.date1904 = date1904;
        m_sheet.reserve(qMin(rows, cells), cells);
        return true;
    }
    bool numberFormat(std::uint16_t id, QString code, QString&) override
    {
        m_formats.insert(id, std::move(code));
        return true;
    }
    bool number(const XlsCellPlace& place, double value, std::uint16_t formatId, QString&) override
    {
        SpreadsheetCell cell = cellAt(place, CellKind::Number);
        cell.number = value;
        cell.numberFormatId = formatId;
        // Built-in formats are known by their id; the workbook spells out only its own.
        const auto code = m_formats.constFind(formatId);
        if (code != m_formats.cend()) {
            cell.formatCode = code.value();
            cell.isDate = IsDateFormatCode(cell.formatCode);
        } else {
            cell.isDate = IsBuiltInDateFormat(formatId);
        }
        m_sheet.addCell(place.row, std::move(cell));
        return true;
    }
    bool text(const XlsCellPlace& place, QString text, QString& error) override
    {
        if (!m_text.take(text.size(), error))
            return false;
        m_sheet.addTextCell(place.row, place.column, m_sheet.keepText(std::move(text)), place.formula);
        return true;
    }
    // A shared text is kept once in the sheet, whose cells show it by its place there.
    bool sharedText(const XlsCellPlace& place, QString text, QString& error) override
    {
        if (!m_text.take(text.size(), error))
            return false;
        m_sharedPlaces.push_back(m_sheet.keepText(std::move(text)));
        m_sheet.addTextCell(place.row, place.column, m_sharedPlaces.back(), place.formula);
        return true;
    }
    bool sharedTextAgain(const XlsCellPlace& place, std::uint32_t index, QString& error) override
    {
        if (index >= m_sharedPlaces.size()) {
            error = QStringLiteral("the .xls reader sent a malformed record");
            return false;
        }
        const std::uint32_t textPlace = m_sharedPlaces[index];
        if (!m_text.take(m_sheet.keptText(textPlace).size(), error))
            return false;
        m_sheet.addTextCell(place.row, place.column, textPlace, place.formula);
        return true;
    }
    bool boolean(const XlsCellPlace& place, bool value, QString&) override
    {
        SpreadsheetCell cell = cellAt(place, CellKind::Boolean);
        cell.number = value ? 1 : 0;
        m_sheet.addCell(place.row, std::move(cell));
        return true;
    }
    bool errorValue(const XlsCellPlace& place, std::uint8_t code, QString& error) override
    {
        SpreadsheetCell cell = cellAt(place, CellKind::Error);
        cell.text = ErrorText(code);
        if (!m_text.take(cell.text.size(), error))
            return false;
        m_sheet.addCell(place.row, std::move(cell));
        return true;
    }
    bool errorFormula(const XlsCellPlace& place, std::uint8_t code, QString formula, QString& error) override
    {
        SpreadsheetCell cell = cellAt(place, CellKind::Error);
        cell.text = ErrorText(code);
        cell.formula = std::move(formula);
        if (!m_text.take(cell.text.size() + cell.formula.size(), error))
            return false;
        m_sheet.addCell(place.row, std::move(cell));
        return true;
    }
    bool uncomputed(const XlsCellPlace& place, QString formula, QString& error) override
    {
        if (!m_text.take(formula.size(), error))
            return false;
        SpreadsheetCell cell = cellAt(place, CellKind::Uncomputed);
        cell.formula = std::move(formula);
        m_sheet.addCell(place.row, std::move(cell));
        return true;
    }
    bool merge(int firstRow, int firstColumn, int lastRow, int lastColumn, QString&) override
    {
        m_sheet.addMerge(firstRow, firstColumn, lastRow, lastColumn);
        return true;
    }

    bool overspent() const { return m_text.overspent(); }

private:
    static SpreadsheetCell cellAt(const XlsCellPlace& place, CellKind kind)
    {
        SpreadsheetCell cell;
        cell.column = place.column;
        cell.kind = kind;
        cell.isFormula = place.formula;
        return cell;
    }

    SpreadsheetSheet& m_sheet;
    SpreadsheetTextBudget m_text;
    QHash<std::uint16_t, QString> m_formats;  // the workbook's own number formats by id
    std::vector<std::uint32_t> m_sharedPlaces;  // the place in the sheet's texts of each shared text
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
    if (XlsChildRead::Run(QFile::encodeName(path), bounds, builder, error, &m_failure, m_stop))
        return true;
    if (builder.overspent())
        m_failure = SpreadsheetReadFailure::TooLarge;
    return false;
}

}  // namespace platform
