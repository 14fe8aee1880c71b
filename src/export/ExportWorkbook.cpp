/*
 * Builds an export workbook row by row and collects what could not be written as it goes. Captions
 * come first through SetHeader; the Add methods then buffer one row's cells, and EndRow writes
 * them, putting the header into row 0 ahead of the first row. Widths are gathered while cells are
 * written and applied once, before a left-out sheet is added or the file is saved. Refused cells,
 * cut texts and surplus rows go to the FailureReporter under the item's name, and the export
 * carries on.
 */
#include "export/ExportWorkbook.h"

#include "foundation/SaveSpreadsheetFile.h"
#include "platform/ShortestNumberText.h"
#include "uikit/FailureReporter.h"

#include <cmath>
#include <span>

namespace {

// The first kMaxTextLength UTF-16 units, never ending between the halves of a surrogate pair.
QString CutToCellLimit(const QString& text)
{
    // The text must be longer than the limit, as WriteText ensures, or the index below could lie
    // outside it. When the last kept unit is a high surrogate the result is one unit shorter,
    // since its other half would be cut off.
    qsizetype length = platform::SpreadsheetWriter::kMaxTextLength;
    if (text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

}  // namespace

ExportWorkbook::ExportWorkbook(const QString& path, bool byGoods, FailureReporter& failures)
    : m_writer(platform::SpreadsheetFormatForPath(path), platform::SpreadsheetWriter::Memory::Constant),
      m_failures(failures)
{
    // The result is kept because WidenDataColumns does nothing when the data sheet was not added.
    m_created = m_writer.addSheet(byGoods ? QStringLiteral("货物明细") : QStringLiteral("发票明细"));
}

void ExportWorkbook::SetHeader(int column, const QString& text)
{
    // The first caption of a column wins, and captions that come after the header was written are
    // ignored. m_header outlives the header cells because ColumnName needs it for later reports.
    if (m_headerWritten || m_header.count(column))
        return;
    m_header[column] = text;
    m_headerCells.push_back({column, CellType::Text, 0, text, {}, false});
}

ExportWorkbook::Cell& ExportWorkbook::NextCell(int column, CellType type)
{
    // m_rowCells counts the cells in use, while m_row keeps those of earlier rows for reuse. A
    // reused cell must have its fields reset here; recordText may stay stale because it is read
    // only when fromRecord is set.
    if (m_rowCells == m_row.size())
        m_row.emplace_back();
    Cell& cell = m_row[m_rowCells++];
    cell.column = column;
    cell.type = type;
    cell.number = 0;
    cell.text.resize(0);  // keeps the buffer when the text owns one
    cell.fromRecord = false;
    return cell;
}

void ExportWorkbook::AddText(int column, QStringView text)
{
    NextCell(column, CellType::Text).text.append(text);
}

// Only the view is stored, so the record's characters must stay alive and unchanged until EndRow
// has written the row.
void ExportWorkbook::AddRecordText(int column, QStringView text)
{
    Cell& cell = NextCell(column, CellType::Text);
    cell.recordText = text;
    cell.fromRecord = true;
}

// The caller fills the returned text in place. It must finish before adding another cell, because
// growing m_row can move the cells and leave the reference dangling.
QString& ExportWorkbook::AddTextCell(int column)
{
    return NextCell(column, CellType::Text).text;
}

void ExportWorkbook::AddNumber(int column, double value)
{
    NextCell(column, CellType::Number).number = value;
}

// value is the fraction, not the percentage: 0.13 is shown as 13%.
void ExportWorkbook::AddPercent(int column, double value)
{
    NextCell(column, CellType::Percent).number = value;
}

// Writes the header without waiting for a row, so a sheet that gets no rows still has its
// captions. Later EndRow calls then skip it.
void ExportWorkbook::EndHeader()
{
    if (m_headerWritten) return;
    WriteCells(0, m_headerCells.data(), m_headerCells.size(), [] { return QStringLiteral("表头"); });
    m_headerWritten = true;
    m_headerCells.clear();
}

void ExportWorkbook::EndRow(const QString& itemName)
{
    EndRow([&itemName] { return itemName; });
}

// The name comes as a function so that it is built only when something has to be reported.
void ExportWorkbook::EndRow(const std::function<QString()>& itemName)
{
    const int row = m_nextRow;
    // Rows count from 0, so a maxRow of 1048575 is reported as 1048576 rows. A surplus row leaves
    // m_nextRow alone, so the rows after it are refused and reported as well.
    if (row > m_writer.maxRow()) {
        Report(itemName, QStringLiteral("超出工作表的行数上限 %1 行, 未写入").arg(m_writer.maxRow() + 1));
    } else {
        if (!m_headerWritten)
            WriteCells(0, m_headerCells.data(), m_headerCells.size(), [] { return QStringLiteral("表头"); });
        WriteCells(row, m_row.data(), m_rowCells, itemName);
        ++m_nextRow;
    }
    m_headerWritten = true;
    m_headerCells.clear();
    // Resetting the count alone empties the row and keeps its cells and their text buffers for the
    // next one.
    m_rowCells = 0;
}

void ExportWorkbook::Measure(int column, QStringView text)
{
    if (column < 0)
        return;
    // A first text in column 3 grows the list to four entries; the skipped columns hold 0.
    if (m_widths.size() <= std::size_t(column))
        m_widths.resize(std::size_t(column) + 1, 0);
    // Past the readable width a column grows no more: the rest of a long text is not measured.
    constexpr qsizetype kMeasured = qsizetype(platform::SpreadsheetWriter::kReadableWidth);
    double& width = m_widths[std::size_t(column)];
    width = std::max(width, platform::SpreadsheetWriter::WidthToShow(text.first(std::min(text.size(), kMeasured))));
}

void ExportWorkbook::WidenDataColumns()
{
    if (m_widened || !m_created)
        return;
    // Set before the attempt, so a refusal is reported once and Save does not repeat what
    // AddLeftOutSheet has already done.
    m_widened = true;
    if (!m_writer.widenColumns(m_widths, platform::SpreadsheetWriter::kReadableWidth))
        m_failures.Add(QStringLiteral("列宽"), QStringLiteral("未能设置: %1").arg(m_writer.takeRefusal()));
}

bool ExportWorkbook::WriteText(int row, const Cell& cell, const QString& text, const std::function<QString()>& itemName)
{
    Measure(cell.column, text);
    if (text.size() <= platform::SpreadsheetWriter::kMaxTextLength)
        return m_writer.writeText(row, cell.column, text);
    Report(itemName, QStringLiteral("%1的文本超过 %2 个字符, 已截断")
                         .arg(ColumnName(cell.column))
                         .arg(platform::SpreadsheetWriter::kMaxTextLength));
    // A cut text still counts as written when the writer accepts it; the cut itself was reported
    // above.
    return m_writer.writeText(row, cell.column, CutToCellLimit(text));
}

void ExportWorkbook::WriteCells(int row, const Cell* cells, std::size_t count,
                                const std::function<QString()>& itemName)
{
    for (const Cell& cell : std::span(cells, count)) {
        bool written = true;
        switch (cell.type) {
        case CellType::Text:
            // A record's text is lent to the writer, not copied.
            written = cell.fromRecord ? WriteText(row, cell, QString::fromRawData(cell.recordText.data(), cell.recordText.size()), itemName)
                                      : WriteText(row, cell, cell.text, itemName);
            break;
        case CellType::Number:
        case CellType::Percent:
            // A number the sheet cannot hold so that it reads back (next to the largest double)
            // goes in as its text, which every reader takes as it stands.
            if (std::isfinite(cell.number) && !m_writer.holdsNumber(cell.number)) {
                written = m_writer.writeText(row, cell.column, platform::ShortestGeneralNotationText(cell.number));
            } else {
                written = m_writer.writeNumber(row, cell.column, cell.number, cell.type == CellType::Percent ? kPercentFormat : 0);
                // As General shows it (a percent shows fewer digits than its number holds).
                Measure(cell.column, cell.type == CellType::Percent
                                         ? platform::ShortestGeneralNotationText(std::round(cell.number * 100)) + u'%'
                                         : platform::ShortestGeneralNotationText(cell.number));
            }
            break;
        }
        // A cell left out is reported, and the rest of the workbook is kept.
        if (!written)
            Report(itemName, QStringLiteral("%1未能写入: %2").arg(ColumnName(cell.column), m_writer.takeRefusal()));
    }
}

void ExportWorkbook::Report(const std::function<QString()>& itemNameOf, const QString& reason)
{
    const QString itemName = itemNameOf();
    // A goods export writes several rows per invoice: each reason is listed once per invoice.
    if (itemName != m_reportedItem) {
        m_reportedItem = itemName;
        m_reportedReasons.clear();
    }
    if (m_reportedReasons.contains(reason))
        return;
    m_reportedReasons.insert(reason);
    m_failures.Add(itemName, reason);
}

QString ExportWorkbook::ColumnName(int column) const
{
    const auto found = m_header.find(column);
    if (found != m_header.end() && !found->second.isEmpty())
        return QStringLiteral("「%1」列").arg(found->second.left(40));
    // Columns count from 0 inside and from 1 for the user: column 0 without a caption reads 第 1 列.
    return QStringLiteral("第 %1 列").arg(column + 1);
}

const QString ExportWorkbook::kLeftOutSheet = QStringLiteral("不符合模板");

void ExportWorkbook::AddLeftOutSheet(const std::vector<TemplateLeftOut>& leftOut)
{
    // Must come before addSheet: widenColumns is given no sheet, and the gathered widths belong to
    // the data sheet.
    WidenDataColumns();
    if (!m_writer.addSheet(kLeftOutSheet)) {
        m_failures.Add(kLeftOutSheet, QStringLiteral("工作表未能添加"));
        return;
    }
    std::vector<QStringList> rows{{QStringLiteral("发票"), QStringLiteral("原因")}};
    rows.reserve(leftOut.size() + 1);
    for (const TemplateLeftOut& invoice : leftOut)
        rows.push_back({invoice.name, invoice.why});
    // Each column as wide as its longest text, so that every name and reason reads whole.
    bool written = m_writer.widenColumnsToShow(rows);
    // Stops at the first refusal, so one failure entry stands for the whole sheet and the rows
    // already written stay.
    for (size_t i = 0; i < rows.size() && written; ++i)
        written = m_writer.writeTextRow(static_cast<int>(i), rows[i]);
    if (!written)
        m_failures.Add(kLeftOutSheet, QStringLiteral("未能写全: %1").arg(m_writer.takeRefusal()));
}

bool ExportWorkbook::Save(const QString& path)
{
    // Does the widening for workbooks that got no left-out sheet; otherwise it returns at once.
    WidenDataColumns();
    return SaveSpreadsheetFile(m_writer, path, m_saveError);
}
