#pragma once
// The cells of one worksheet as read, row by row, and the area they use.
// Only non-empty cells are kept; the used area comes from them, never from what the file declares.
// A sheet holds hundreds of thousands of cells, so each is kept in 16 bytes: a text once in a
// table of the sheet's texts, however many cells show it, and a number format (id, code and
// whether it shows a date), which whole columns share, once in a table of its formats. A cell is
// made whole when it is looked up.

#include "platform/SpreadsheetCell.h"

#include <QHash>

#include <cstdint>
#include <deque>
#include <vector>

namespace platform {

class SpreadsheetSheet {
public:
    // Limits of the larger format (.xlsx); readers refuse cells outside them.
    static constexpr int kMaxRows = 1048576;
    static constexpr int kMaxColumns = 16384;

    QString name;
    // The workbook counts date serials from 1904-01-01 (Excel for Mac's option), not from 1900.
    bool date1904 = false;

    // Adds a non-empty cell; an empty one is dropped, and so is one outside the limits above.
    // Rows and columns count from 0. A later cell at the same place replaces the earlier.
    void addCell(int row, SpreadsheetCell cell);
    // Keeps a text for the sheet's cells and gives its place in the sheet's texts: a reader that
    // knows a text shared by many cells keeps it once and adds each cell with addTextCell.
    std::uint32_t keepText(QString text);
    const QString& keptText(std::uint32_t place) const { return m_texts[place]; }
    // Adds a text cell showing the kept text at textPlace, as addCell adds one.
    void addTextCell(int row, int column, std::uint32_t textPlace, bool isFormula);
    // A merged area (inclusive, from 0): spreadsheet programs show its first cell's value over
    // all of it. One that covers a single cell, or lies outside the limits, is dropped.
    void addMerge(int firstRow, int firstColumn, int lastRow, int lastColumn);
    qsizetype mergeCount() const { return qsizetype(m_merges.size()); }
    // Sorts rows and cells after cells arrived out of order. Readers call it once at the end.
    void finish();
    // Room for this many rows and cells, for a reader that knows them before the cells come.
    void reserve(qsizetype rows, qsizetype cells);

    bool isEmpty() const { return m_rows.empty(); }
    // The used area (inclusive); -1 for an empty sheet.
    int firstRow() const { return m_rows.empty() ? -1 : m_rows.front().index; }
    int lastRow() const { return m_rows.empty() ? -1 : m_rows.back().index; }
    int firstColumn() const { return m_firstColumn; }
    int lastColumn() const { return m_lastColumn; }
    qsizetype cellCount() const { return m_cellCount; }
    // The most rows a reader of the rows from row on can take, for room made at once: no more
    // than the sheet has cells, whatever its last row's number.
    qsizetype mostRowsFrom(int row) const { return qMax(qsizetype(0), qMin(qsizetype(lastRow()) - row + 1, m_cellCount)); }

    // The cell at row and column, or an empty cell. Its text is the sheet's own (shared, not copied).
    // Inside a merged area every cell shows the area's first cell (merged set, column its own).
    SpreadsheetCell cell(int row, int column) const;
    // The cell at row and column as a field of a sheet that holds one record per row and one
    // field per column: a merged area's value fills the cells it covers in its first column, the
    // same field of the rows below, but not the cells it covers in other columns, other fields,
    // which are empty as a spreadsheet program shows the value once across them.
    SpreadsheetCell fieldCell(int row, int column) const;

private:
    // A cell as kept: a Number's or Boolean's number, or a Text's or Error's text by its place in
    // m_texts; its format by its place in m_formats (0 for none: General, not a date).
    struct StoredCell {
        union {
            double number;
            std::uint32_t text;
        };
        std::uint32_t format;
        std::uint16_t column;
        CellKind kind;
        bool isFormula;
    };
    static_assert(kMaxColumns <= 65536, "a column is kept in 16 bits");
    static bool HasText(CellKind kind) { return kind == CellKind::Text || kind == CellKind::Error; }
    struct Format {
        std::uint16_t id = 0;
        bool isDate = false;
        QString code;
    };
    // The place in m_formats of the cell's format, added when new.
    std::uint32_t formatOf(const SpreadsheetCell& cell);
    // A new cell at row and column, its value and format still to set; null for a place outside
    // the limits.
    StoredCell* appendCell(int row, int column, CellKind kind, bool isFormula);

    // The cells of every row lie in one array, row after row: a row's cells run from its first
    // to the next row's first (ascending columns after finish()).
    struct Row {
        int index = 0;
        qsizetype first = 0;
    };
    const StoredCell* rowEnd(std::vector<Row>::const_iterator row) const;
    // The cell as stored at row and column, or null.
    const StoredCell* storedAt(int row, int column) const;
    SpreadsheetCell cellOf(const StoredCell& stored, int row) const;
    // Keeps the formula written at row and column, or forgets one a later cell replaced.
    void keepFormula(int row, int column, QString formula);
    static qint64 PlaceKey(int row, int column) { return qint64(row) * kMaxColumns + column; }

    struct Merge {
        int firstRow;
        int firstColumn;
        int lastRow;
        int lastColumn;
    };
    // The merge covering row and column other than at its first cell, or null.
    const Merge* mergeCovering(int row, int column) const;
    // The cell at row and column, merge the merged area covering it (other than at its first
    // cell) or null.
    SpreadsheetCell cellUnder(int row, int column, const Merge* merge) const;
    // Builds the merges' index: a tree over rows whose every node holds the merges crossing its
    // middle row, by first column (each merge once), so a lookup visits one node per level and
    // one merge per node, however many merges the sheet holds.
    void indexMerges();
    int buildMergeNode(std::vector<Merge>& merges);

    std::vector<StoredCell> m_cells;
    std::vector<Row> m_rows;
    std::vector<Merge> m_merges;     // as added; by node and first column once indexed
    struct MergeNode {
        int middleRow = 0;
        int below = -1;  // the node of the merges wholly above its middle row, or -1
        int above = -1;  // and wholly below it
        std::uint32_t first = 0;  // its merges in m_merges
        std::uint32_t end = 0;
    };
    std::vector<MergeNode> m_mergeNodes;
    int m_mergeRoot = -1;
    bool m_mergesIndexed = true;
    QHash<qint64, std::uint32_t> m_formulas;  // the text place of each formula written out, by place
    std::deque<QString> m_texts;  // not copied into ever larger arrays as a sheet of many texts arrives
    std::vector<Format> m_formats;  // each once; the format at place p is m_formats[p - 1]
    QHash<std::pair<int, QString>, std::uint32_t> m_formatPlaces;  // (id and date flag, code) to place
    std::uint32_t m_lastFormat = 0;  // where the last cell's format was found
    int m_firstColumn = -1;
    int m_lastColumn = -1;
    qsizetype m_cellCount = 0;
    bool m_sorted = true;
};

}  // namespace platform
