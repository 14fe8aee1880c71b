#pragma once
// The cells of one worksheet as read, row by row, and the area they use.
// Only non-empty cells are kept; the used area comes from them, never from what the file declares.

#include "platform/SpreadsheetCell.h"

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

    // Adds a non-empty cell; an empty one is dropped. Rows and columns count from 0.
    // A later cell at the same place replaces the earlier.
    void addCell(int row, SpreadsheetCell cell);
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

    // The cell at row and column, or an empty cell.
    const SpreadsheetCell& cell(int row, int column) const;

private:
    // The cells of every row lie in one array, row after row: a row's cells run from its first
    // to the next row's first (ascending columns after finish()).
    struct Row {
        int index = 0;
        qsizetype first = 0;
    };
    const SpreadsheetCell* rowEnd(std::vector<Row>::const_iterator row) const;

    std::vector<SpreadsheetCell> m_cells;
    std::vector<Row> m_rows;
    int m_firstColumn = -1;
    int m_lastColumn = -1;
    qsizetype m_cellCount = 0;
    bool m_sorted = true;
};

}  // namespace platform
