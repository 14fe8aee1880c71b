#pragma once
// The workbook of one Excel export: a single sheet, "货物明细" for a goods-line export and
// "发票明细" otherwise, streamed to disk in row order, each column wide enough for its widest
// cell (up to a readable width). The worker builds one data row at a time
// (rows from 1) and the heading cells; the heading row is written just before the first data
// row, or by EndHeader when no data row came, so every sheet has its captions. A text over the cell limit is cut
// and a row past the format's last row dropped; both, and any cell the writer refuses, are
// reported under the item the row belongs to. Used by one thread at a time.

#include "export/ExportTemplateFilter.h"
#include "platform/SpreadsheetWriter.h"

#include <QSet>
#include <QString>
#include <functional>
#include <map>
#include <vector>

class FailureReporter;

class ExportWorkbook {
public:
    static constexpr quint16 kPercentFormat = 9;  // built-in "0%"

    // .xlsx when path ends in ".xlsx" in any letter case, else the legacy .xls (BIFF8).
    ExportWorkbook(const QString& path, bool byGoods, FailureReporter& failures);
    ExportWorkbook(const ExportWorkbook&) = delete;
    ExportWorkbook& operator=(const ExportWorkbook&) = delete;

    // False when the workbook or its sheet could not be made (errorString says why).
    bool IsCreated() const { return m_created; }
    QString errorString() const { return m_saveError.isEmpty() ? m_writer.errorString() : m_saveError; }

    // A cell of the heading row. Ignored once the heading row is written.
    void SetHeader(int column, const QString& text);
    // Writes the heading row when no data row has written it yet.
    void EndHeader();
    // True once the first data row (and with it the heading row) is written.
    bool IsHeaderWritten() const { return m_headerWritten; }

    // Cells of the data row under way. An empty text writes no cell.
    void AddText(int column, QStringView text);
    // A text cell whose text is not copied: it must stay as it is until the row ends (a
    // record's text).
    void AddRecordText(int column, QStringView text);
    // An empty text cell of the row under way for the caller to fill (it stays valid until
    // the next cell is added); its buffer serves again in later rows.
    QString& AddTextCell(int column);
    void AddNumber(int column, double value);
    // A number shown as a whole percent (0.13 shows 13%).
    void AddPercent(int column, double value);
    // Writes the row under way, preceded by the heading row the first time, and starts the next.
    // itemName names the invoice in reports; the second form builds that name only when there
    // is something to report.
    void EndRow(const QString& itemName);
    void EndRow(const std::function<QString()>& itemName);
    // The data rows written so far.
    int RowsWritten() const { return m_nextRow - 1; }

    // The sheet kLeftOutSheet after the data sheet, once the data rows are written: a row per
    // chosen invoice the template left out, its name and why, under the captions "发票" and "原因".
    // A sheet or row that could not be written is reported under the sheet's name.
    void AddLeftOutSheet(const std::vector<TemplateLeftOut>& leftOut);
    static const QString kLeftOutSheet;

    // Writes the file (through a temporary file beside it). False with errorString() on failure.
    bool Save(const QString& path);

private:
    enum class CellType { Text, Number, Percent };
    struct Cell {
        int column = 0;
        CellType type = CellType::Text;
        double number = 0;
        QString text;
        QStringView recordText;  // the cell's text instead of text when fromRecord
        bool fromRecord = false;
    };

    Cell& NextCell(int column, CellType type);
    // Keeps the width a cell's text needs in its column.
    void Measure(int column, QStringView text);
    // Gives the data sheet its columns' widths, once, while it is still the sheet cells go to.
    void WidenDataColumns();
    bool WriteText(int row, const Cell& cell, const QString& text, const std::function<QString()>& itemName);
    void WriteCells(int row, const Cell* cells, std::size_t count, const std::function<QString()>& itemName);
    void Report(const std::function<QString()>& itemName, const QString& reason);
    QString ColumnName(int column) const;

    platform::SpreadsheetWriter m_writer;
    FailureReporter& m_failures;
    bool m_created = false;
    bool m_headerWritten = false;
    int m_nextRow = 1;
    std::map<int, QString> m_header;
    std::vector<Cell> m_headerCells;
    std::vector<Cell> m_row;  // the first m_rowCells are the row under way; the rest wait for reuse
    std::size_t m_rowCells = 0;
    std::vector<double> m_widths;  // by column: the widest text of the data sheet so far
    bool m_widened = false;
    QString m_saveError;
    QString m_reportedItem;
    QSet<QString> m_reportedReasons;
};
