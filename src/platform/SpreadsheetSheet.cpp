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
        m_rows.push_back(Row{row, qsizetype(m_cells.size())});
    } else if (m_cells.back().column >= cell.column) {
        m_sorted = false;
    }
    m_firstColumn = m_firstColumn < 0 ? cell.column : std::min(m_firstColumn, cell.column);
    m_lastColumn = std::max(m_lastColumn, cell.column);
    m_cells.push_back(std::move(cell));
    ++m_cellCount;
}

void SpreadsheetSheet::reserve(qsizetype rows, qsizetype cells)
{
    if (rows > 0)
        m_rows.reserve(std::size_t(rows));
    if (cells > 0)
        m_cells.reserve(std::size_t(cells));
}

void SpreadsheetSheet::finish()
{
    if (m_sorted)
        return;
    // Where each cell goes; a stable sort keeps the order of arrival, so the last of two cells at
    // one place wins.
    struct Place {
        int row;
        int column;
        qsizetype index;
    };
    std::vector<Place> places;
    places.reserve(m_cells.size());
    for (auto row = m_rows.cbegin(); row != m_rows.cend(); ++row) {
        const qsizetype end = rowEnd(row) - m_cells.data();
        for (qsizetype i = row->first; i < end; ++i)
            places.push_back(Place{row->index, m_cells[std::size_t(i)].column, i});
    }
    std::stable_sort(places.begin(), places.end(),
                     [](const Place& a, const Place& b) { return a.row != b.row ? a.row < b.row : a.column < b.column; });
    std::vector<SpreadsheetCell> cells;
    std::vector<Row> rows;
    cells.reserve(places.size());
    for (std::size_t i = 0; i < places.size(); ++i) {
        const Place& place = places[i];
        if (i + 1 < places.size() && places[i + 1].row == place.row && places[i + 1].column == place.column)
            continue;  // a later cell at the same place replaces this one
        if (rows.empty() || rows.back().index != place.row)
            rows.push_back(Row{place.row, qsizetype(cells.size())});
        cells.push_back(std::move(m_cells[std::size_t(place.index)]));
    }
    m_cells = std::move(cells);
    m_rows = std::move(rows);
    m_cellCount = qsizetype(m_cells.size());
    m_sorted = true;
}

const SpreadsheetCell* SpreadsheetSheet::rowEnd(std::vector<Row>::const_iterator row) const
{
    const auto next = row + 1;
    return m_cells.data() + (next != m_rows.cend() ? next->first : qsizetype(m_cells.size()));
}

const SpreadsheetCell& SpreadsheetSheet::cell(int row, int column) const
{
    const auto found = std::lower_bound(m_rows.cbegin(), m_rows.cend(), row, [](const Row& r, int index) { return r.index < index; });
    if (found == m_rows.cend() || found->index != row)
        return EmptyCell();
    const SpreadsheetCell* first = m_cells.data() + found->first;
    const SpreadsheetCell* last = rowEnd(found);
    SpreadsheetCell probe;
    probe.column = column;
    const SpreadsheetCell* it = std::lower_bound(first, last, probe, ByColumn);
    return it != last && it->column == column ? *it : EmptyCell();
}

}  // namespace platform
