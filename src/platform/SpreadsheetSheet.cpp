/*
 * Collects a worksheet's cells into flat arrays and answers lookups by row and column. Adding a
 * cell appends to the cell array, opens a row entry when the row changes, and puts text, format
 * and formula into side tables that the cell refers to by place. finish() must follow the last
 * addition: it indexes the merged areas and, if cells came out of order, sorts them and drops
 * replaced ones. Lookups then search the merge tree, find the stored cell by binary search and
 * rebuild a whole cell from the tables.
 */
#include "platform/SpreadsheetSheet.h"

#include <algorithm>

namespace platform {

// Places count from 1, so that 0 can mean General without a date. A new format is found through
// the hash, which keeps each combination of id, date flag and code once.
std::uint32_t SpreadsheetSheet::formatOf(const SpreadsheetCell& cell)
{
    if (cell.numberFormatId == 0 && !cell.isDate && cell.formatCode.isEmpty())
        return 0;
    // Cells of one format come in runs (a column of dates, of amounts), so the last one is tried first.
    if (m_lastFormat != 0) {
        const Format& last = m_formats[m_lastFormat - 1];
        if (last.id == cell.numberFormatId && last.isDate == cell.isDate && last.code == cell.formatCode)
            return m_lastFormat;
    }
    // The flag takes the lowest bit of the number: id 14 gives 29 as a date and 28 otherwise, so
    // the two never share a key.
    const std::pair<int, QString> key(cell.numberFormatId * 2 + int(cell.isDate), cell.formatCode);
    auto found = m_formatPlaces.constFind(key);
    if (found == m_formatPlaces.cend()) {
        m_formats.push_back(Format{cell.numberFormatId, cell.isDate, cell.formatCode});
        found = m_formatPlaces.insert(key, std::uint32_t(m_formats.size()));
    }
    m_lastFormat = found.value();
    return m_lastFormat;
}

// The pointer returned leads into m_cells and holds only until the next cell is appended, which
// may move the array.
SpreadsheetSheet::StoredCell* SpreadsheetSheet::appendCell(int row, int column, CellKind kind, bool isFormula)
{
    if (kind == CellKind::Empty || row < 0 || row >= kMaxRows || column < 0 || column >= kMaxColumns)
        return nullptr;
    // Only the last row entry is compared, so rows arriving as 0, 1, 0 make three entries; the
    // third clears m_sorted, and finish() joins the two entries of row 0.
    if (m_rows.empty() || m_rows.back().index != row) {
        if (!m_rows.empty() && m_rows.back().index > row)
            m_sorted = false;
        m_rows.push_back(Row{row, qsizetype(m_cells.size())});
    } else if (m_cells.back().column >= column) {
        // An equal column counts as out of order too: only the sorting pass in finish() removes
        // the earlier of two cells at one place.
        m_sorted = false;
    }
    // -1 means no cell yet; a plain minimum would keep it for good.
    m_firstColumn = m_firstColumn < 0 ? column : std::min(m_firstColumn, column);
    m_lastColumn = std::max(m_lastColumn, column);
    ++m_cellCount;
    StoredCell& stored = m_cells.emplace_back();  // zeroed: no format, a number of 0
    stored.column = std::uint16_t(column);
    stored.kind = kind;
    stored.isFormula = isFormula;
    return &stored;
}

void SpreadsheetSheet::addCell(int row, SpreadsheetCell cell)
{
    StoredCell* stored = appendCell(row, cell.column, cell.kind, cell.isFormula);
    if (!stored)
        return;
    // The kind decides which member of the union is written, and cellOf() reads by the same test.
    if (HasText(cell.kind))
        stored->text = keepText(std::move(cell.text));
    else
        stored->number = cell.number;
    stored->format = formatOf(cell);
    keepFormula(row, cell.column, std::move(cell.formula));
}

void SpreadsheetSheet::keepFormula(int row, int column, QString formula)
{
    // Formulas are kept by place, not by cell, so a cell that replaces another must overwrite or
    // remove the earlier formula, or cellOf() could show it with the new value.
    if (!formula.isEmpty())
        m_formulas.insert(PlaceKey(row, column), keepText(std::move(formula)));
    else if (!m_formulas.isEmpty())
        m_formulas.remove(PlaceKey(row, column));
}

// Texts are only appended, so a place stays valid; equal texts are not looked for, and each call
// takes a new place.
std::uint32_t SpreadsheetSheet::keepText(QString text)
{
    m_texts.push_back(std::move(text));
    return std::uint32_t(m_texts.size() - 1);
}

void SpreadsheetSheet::addTextCell(int row, int column, std::uint32_t textPlace, bool isFormula)
{
    if (StoredCell* stored = appendCell(row, column, CellKind::Text, isFormula)) {
        stored->text = textPlace;
        keepFormula(row, column, QString());
    }
}

void SpreadsheetSheet::reserve(qsizetype rows, qsizetype cells)
{
    // A count of zero or less is ignored; a negative one would become huge in the unsigned cast.
    if (rows > 0)
        m_rows.reserve(std::size_t(rows));
    if (cells > 0)
        m_cells.reserve(std::size_t(cells));
}

void SpreadsheetSheet::addMerge(int firstRow, int firstColumn, int lastRow, int lastColumn)
{
    if (firstRow < 0 || firstColumn < 0 || lastRow >= kMaxRows || lastColumn >= kMaxColumns || lastRow < firstRow
        || lastColumn < firstColumn || (firstRow == lastRow && firstColumn == lastColumn))
        return;
    m_merges.push_back(Merge{firstRow, firstColumn, lastRow, lastColumn});
    // The tree no longer matches the list, so lookups find no merged area until finish() rebuilds
    // it.
    m_mergesIndexed = false;
}

const SpreadsheetSheet::Merge* SpreadsheetSheet::mergeCovering(int row, int column) const
{
    if (!m_mergesIndexed)
        return nullptr;  // not finished
    for (int at = m_mergeRoot; at >= 0;) {
        const MergeNode& node = m_mergeNodes[std::size_t(at)];
        // The node's merges all cross its middle row, so their columns do not meet: only the
        // last one starting at or left of column can cover it.
        const auto first = m_merges.cbegin() + node.first;
        const auto end = m_merges.cbegin() + node.end;
        // With areas over columns 0-2 and 5-7, column 6 leads to the second, which covers it, and
        // column 3 to the first, which ends before it.
        const auto after = std::upper_bound(first, end, column, [](int c, const Merge& m) { return c < m.firstColumn; });
        if (after != first) {
            const Merge& merge = *(after - 1);
            // The area crosses the middle row but need not reach the row asked for, so both
            // directions are checked. Its first cell gives null, as it is read directly.
            if (column <= merge.lastColumn && row >= merge.firstRow && row <= merge.lastRow)
                return row == merge.firstRow && column == merge.firstColumn ? nullptr : &merge;
        }
        // Every area crossing the middle row was sorted into this node, so neither branch can hold
        // one for this row.
        if (row == node.middleRow)
            break;
        at = row < node.middleRow ? node.below : node.above;
    }
    return nullptr;
}

int SpreadsheetSheet::buildMergeNode(std::vector<Merge>& merges)
{
    if (merges.empty())
        return -1;
    // The middle of all the merges' first and last rows: at most half of them lie wholly on
    // either side, so the tree is as deep as the logarithm of their count.
    std::vector<int> rows;
    rows.reserve(merges.size() * 2);
    for (const Merge& merge : merges) {
        rows.push_back(merge.firstRow);
        rows.push_back(merge.lastRow);
    }
    // Rows 0-1, 4-9 and 6-7 give the ends 0, 1, 4, 6, 7, 9 and the middle 6: the last two areas
    // cross it and the first goes below. The middle is itself an end of some area, so each node
    // takes at least one and the recursion ends.
    const auto middle = rows.begin() + std::ptrdiff_t(rows.size() / 2);
    std::nth_element(rows.begin(), middle, rows.end());
    const int middleRow = *middle;
    rows = std::vector<int>();
    std::vector<Merge> below;
    std::vector<Merge> above;
    std::vector<Merge> crossing;
    for (const Merge& merge : merges)
        (merge.lastRow < middleRow ? below : merge.firstRow > middleRow ? above : crossing).push_back(merge);
    merges = std::vector<Merge>();
    std::stable_sort(crossing.begin(), crossing.end(), [](const Merge& a, const Merge& b) { return a.firstColumn < b.firstColumn; });
    // The node is addressed by number throughout, since the recursive calls grow m_mergeNodes and
    // would invalidate a reference.
    const int at = int(m_mergeNodes.size());
    m_mergeNodes.emplace_back();
    m_mergeNodes[std::size_t(at)].middleRow = middleRow;
    m_mergeNodes[std::size_t(at)].first = std::uint32_t(m_merges.size());
    // Merges crossing one row whose columns meet overlap, which spreadsheet programs do not
    // allow: the first by column is kept, the others leave their cells apart.
    int reach = -1;
    for (const Merge& merge : crossing) {
        // Columns 0-3, 2-5 and 4-6 keep the first and third: 2 lies within reach 3, while 4 is
        // past it.
        if (merge.firstColumn > reach) {
            m_merges.push_back(merge);
            reach = merge.lastColumn;
        }
    }
    // Closed before the children append theirs, so the node's areas stay one unbroken range.
    m_mergeNodes[std::size_t(at)].end = std::uint32_t(m_merges.size());
    crossing = std::vector<Merge>();
    const int belowNode = buildMergeNode(below);
    const int aboveNode = buildMergeNode(above);
    m_mergeNodes[std::size_t(at)].below = belowNode;
    m_mergeNodes[std::size_t(at)].above = aboveNode;
    return at;
}

void SpreadsheetSheet::indexMerges()
{
    // Moved out first, because buildMergeNode() refills m_merges in node order while it consumes
    // this list.
    std::vector<Merge> merges = std::move(m_merges);
    m_merges = std::vector<Merge>();
    m_merges.reserve(merges.size());
    m_mergeNodes.clear();
    m_mergeRoot = buildMergeNode(merges);
    m_mergesIndexed = true;
}

void SpreadsheetSheet::finish()
{
    // Comes before the early return: cells that arrived in order still need their merged areas
    // indexed.
    if (!m_mergesIndexed)
        indexMerges();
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
    std::vector<StoredCell> cells;
    std::vector<Row> rows;
    cells.reserve(places.size());
    for (std::size_t i = 0; i < places.size(); ++i) {
        const Place& place = places[i];
        // Two cells at row 2, column 3 now lie side by side in order of arrival; the first is
        // skipped and the second kept.
        if (i + 1 < places.size() && places[i + 1].row == place.row && places[i + 1].column == place.column)
            continue;  // a later cell at the same place replaces this one
        if (rows.empty() || rows.back().index != place.row)
            rows.push_back(Row{place.row, qsizetype(cells.size())});
        cells.push_back(std::move(m_cells[std::size_t(place.index)]));
    }
    m_cells = std::move(cells);
    m_rows = std::move(rows);
    // Counted anew, since appendCell() also counted the cells that were replaced.
    m_cellCount = qsizetype(m_cells.size());
    m_sorted = true;
}

// The row must be an entry of m_rows, not its end; the last row runs to the end of the cell array.
const SpreadsheetSheet::StoredCell* SpreadsheetSheet::rowEnd(std::vector<Row>::const_iterator row) const
{
    const auto next = row + 1;
    return m_cells.data() + (next != m_rows.cend() ? next->first : qsizetype(m_cells.size()));
}

// Both binary searches rely on the ascending order, with one entry per row, that finish() leaves.
const SpreadsheetSheet::StoredCell* SpreadsheetSheet::storedAt(int row, int column) const
{
    const auto found = std::lower_bound(m_rows.cbegin(), m_rows.cend(), row, [](const Row& r, int index) { return r.index < index; });
    if (found == m_rows.cend() || found->index != row)
        return nullptr;
    const StoredCell* first = m_cells.data() + found->first;
    const StoredCell* last = rowEnd(found);
    const StoredCell* it = std::lower_bound(first, last, column, [](const StoredCell& c, int wanted) { return c.column < wanted; });
    return it == last || it->column != column ? nullptr : it;
}

SpreadsheetCell SpreadsheetSheet::cellOf(const StoredCell& stored, int row) const
{
    SpreadsheetCell cell;
    // A formula cell without a kept text still comes back with isFormula set and an empty formula.
    if (stored.isFormula && !m_formulas.isEmpty()) {
        if (const auto formula = m_formulas.constFind(PlaceKey(row, stored.column)); formula != m_formulas.cend())
            cell.formula = m_texts[formula.value()];
    }
    if (HasText(stored.kind))
        cell.text = m_texts[stored.text];
    else
        cell.number = stored.number;
    cell.column = stored.column;
    cell.kind = stored.kind;
    cell.isFormula = stored.isFormula;
    if (stored.format != 0) {
        const Format& format = m_formats[stored.format - 1];
        cell.numberFormatId = format.id;
        cell.formatCode = format.code;
        cell.isDate = format.isDate;
    }
    return cell;
}

SpreadsheetCell SpreadsheetSheet::cell(int row, int column) const
{
    return cellUnder(row, column, m_merges.empty() ? nullptr : mergeCovering(row, column));
}

SpreadsheetCell SpreadsheetSheet::cellUnder(int row, int column, const Merge* merge) const
{
    if (merge) {
        const StoredCell* first = storedAt(merge->firstRow, merge->firstColumn);
        // The first cell's own row is passed on, as its formula is kept under that place. If
        // nothing is stored there, the covered cell is empty but still marked merged.
        SpreadsheetCell cell = first ? cellOf(*first, merge->firstRow) : SpreadsheetCell();
        cell.column = column;
        cell.merged = true;
        return cell;
    }
    const StoredCell* stored = storedAt(row, column);
    return stored ? cellOf(*stored, row) : SpreadsheetCell();
}

SpreadsheetCell SpreadsheetSheet::fieldCell(int row, int column) const
{
    // One lookup among the merged areas serves both questions.
    const Merge* merge = m_merges.empty() ? nullptr : mergeCovering(row, column);
    // For an area over rows 1-3 and columns 0-1, row 2 gives the area's value in column 0 and an
    // empty merged cell in column 1.
    if (merge && merge->firstColumn != column) {
        SpreadsheetCell covered;
        covered.column = column;
        covered.merged = true;
        return covered;
    }
    return cellUnder(row, column, merge);
}

}  // namespace platform
