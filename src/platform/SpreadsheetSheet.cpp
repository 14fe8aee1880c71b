#include "platform/SpreadsheetSheet.h"

#include <algorithm>

namespace platform {
namespace {
const SpreadsheetCell& EmptyCell()
{
    static const SpreadsheetCell empty;
    return empty;
}

bool ByColumn(const SpreadsheetCell& a, const SpreadsheetCell& b)
{
    return a.column < b.column;
}
}  // namespace

void SpreadsheetSheet::addCell(int row, SpreadsheetCell cell)
{
    if (cell.kind == CellKind::Empty)
        return;
    if (m_rows.empty() || m_rows.back().index != row) {
        if (!m_rows.empty() && m_rows.back().index > row)
            m_sorted = false;
        // Rows tend to be alike: room for as many cells as the last one saves regrowing.
        const size_t expected = m_rows.empty() ? 0 : m_rows.back().cells.size();
        m_rows.push_back(Row{row, {}});
        m_rows.back().cells.reserve(expected);
    }
    std::vector<SpreadsheetCell>& cells = m_rows.back().cells;
    if (!cells.empty() && cells.back().column >= cell.column)
        m_sorted = false;
    m_firstColumn = m_firstColumn < 0 ? cell.column : std::min(m_firstColumn, cell.column);
    m_lastColumn = std::max(m_lastColumn, cell.column);
    cells.push_back(std::move(cell));
    ++m_cellCount;
}

void SpreadsheetSheet::finish()
{
    if (m_sorted)
        return;
    // Stable sorts keep the order of arrival, so the last of two cells at one place wins.
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const Row& a, const Row& b) { return a.index < b.index; });
    std::vector<Row> merged;
    for (Row& row : m_rows) {
        if (!merged.empty() && merged.back().index == row.index) {
            auto& cells = merged.back().cells;
            cells.insert(cells.end(), std::make_move_iterator(row.cells.begin()), std::make_move_iterator(row.cells.end()));
        } else {
            merged.push_back(std::move(row));
        }
    }
    m_cellCount = 0;
    for (Row& row : merged) {
        std::stable_sort(row.cells.begin(), row.cells.end(), ByColumn);
        std::vector<SpreadsheetCell> unique;
        for (SpreadsheetCell& cell : row.cells) {
            if (!unique.empty() && unique.back().column == cell.column)
                unique.back() = std::move(cell);
            else
                unique.push_back(std::move(cell));
        }
        row.cells = std::move(unique);
        m_cellCount += qsizetype(row.cells.size());
    }
    m_rows = std::move(merged);
    m_sorted = true;
}

const SpreadsheetSheet::Row* SpreadsheetSheet::findRow(int row) const
{
    auto it = std::lower_bound(m_rows.begin(), m_rows.end(), row, [](const Row& r, int index) { return r.index < index; });
    return it != m_rows.end() && it->index == row ? &*it : nullptr;
}

const SpreadsheetCell& SpreadsheetSheet::cell(int row, int column) const
{
    const Row* found = findRow(row);
    if (!found)
        return EmptyCell();
    SpreadsheetCell probe;
    probe.column = column;
    auto it = std::lower_bound(found->cells.begin(), found->cells.end(), probe, ByColumn);
    return it != found->cells.end() && it->column == column ? *it : EmptyCell();
}

}  // namespace platform
