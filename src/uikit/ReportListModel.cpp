/*
 * Stores each row as one NUL-separated string plus an optional list of per-cell decorations, and
 * tells the views of changes as sparingly as it can. Appended rows are stored at once but
 * announced later in one batch, so m_rows may run ahead of m_announcedRows, the count the views
 * see. Inserting in the middle, removing a row and changing the columns announce the pending rows
 * first, so that the views and the store agree before indexes move. Text changes go through
 * NotifyRowChanged(), which drops those no view needs to hear of.
 */
#include "uikit/ReportListModel.h"

#include <algorithm>

namespace {

constexpr QChar kCellSeparator = QChar(u'\0');

// Start and length of cell `column` in a row's cell string; start -1 when the row has no such cell.
struct CellSpan {
    qsizetype start = -1;
    qsizetype length = 0;
};

// Skips one separator per preceding column. In "ab\0\0c", column 1 gives {3, 0}, column 2 gives
// {4, 1} and column 3 gives start -1. An empty string still holds an empty cell 0.
CellSpan FindCell(const QString& cells, int column)
{
    // A plain loop: cells are short, and a search call per separator costs more than the scan.
    const QChar* data = cells.constData();
    const qsizetype size = cells.size();
    qsizetype start = 0;
    for (int c = 0; c < column; ++c) {
        while (start < size && data[start] != kCellSeparator)
            ++start;
        if (start >= size)
            return {};
        // This may land on the end of the string: the last cell is then there but empty, which
        // differs from a missing one.
        ++start;
    }
    qsizetype end = start;
    while (end < size && data[end] != kCellSeparator)
        ++end;
    return {start, end - start};
}

// A text as the list keeps it: up to its first NUL.
QStringView StoredText(const QString& text)
{
    // The result is a view into the caller's string, not a copy, and must not outlive it. "ab\0cd"
    // is kept as "ab".
    const qsizetype nul = text.indexOf(kCellSeparator);
    return nul < 0 ? QStringView(text) : QStringView(text).left(nul);
}

}  // namespace

ReportListModel::ReportListModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

ReportListModel::~ReportListModel() = default;

int ReportListModel::rowCount(const QModelIndex& parent) const
{
    // The announced count, not RowCount(): Qt's views expect this number to change only between a
    // begin and an end call.
    return parent.isValid() ? 0 : m_announcedRows;
}

int ReportListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columnCount;
}

QVariant ReportListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::ToolTipRole) {
        const QString tip = ToolTip(index.row(), index.column());
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    if (role != Qt::DisplayRole)
        return {};
    return Text(index.row(), index.column());
}

Qt::ItemFlags ReportListModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void ReportListModel::InsertColumnAt(int column)
{
    AnnouncePendingRows();
    // With 4 columns, -3 becomes 0 and 99 becomes 4, which appends.
    column = std::clamp(column, 0, m_columnCount);
    beginInsertColumns(QModelIndex(), column, column);
    ++m_columnCount;
    for (Row& row : m_rows) {
        // Only a separator goes in: "a\0b" with a column inserted at 1 becomes "a\0\0b". A row
        // that ends before the new column needs no change, since cells past its count read as
        // empty.
        if (column < row.cellCount) {
            row.cells.insert(FindCell(row.cells, column).start, kCellSeparator);
            ++row.cellCount;
        }
        if (row.decorations)
            for (CellDecoration& decoration : *row.decorations)
                if (decoration.column >= column)
                    ++decoration.column;
    }
    endInsertColumns();
}

void ReportListModel::RemoveColumnAt(int column)
{
    if (column < 0 || column >= m_columnCount)
        return;
    AnnouncePendingRows();
    beginRemoveColumns(QModelIndex(), column, column);
    --m_columnCount;
    for (Row& row : m_rows) {
        if (column < row.cellCount) {
            // The cell with one of its separators: the following one, or the preceding one for
            // the last cell.
            const CellSpan span = FindCell(row.cells, column);
            // Removing column 1 of "a\0b\0c" takes two characters from 2 and leaves "a\0c";
            // removing column 2 takes two from 3 and leaves "a\0b". A row's only cell has no
            // separator to take, and the row is left with a count of 0.
            if (column + 1 < row.cellCount)
                row.cells.remove(span.start, span.length + 1);
            else
                row.cells.remove(std::max<qsizetype>(0, span.start - 1), span.length + (span.start > 0 ? 1 : 0));
            --row.cellCount;
        }
        if (row.decorations) {
            auto& decorations = *row.decorations;
            // Erased before the later ones move down: the other way round, the right-hand
            // neighbour's entry would arrive at this column and be erased too.
            decorations.erase(std::remove_if(decorations.begin(), decorations.end(),
                                             [column](const CellDecoration& d) { return d.column == column; }),
                              decorations.end());
            for (CellDecoration& decoration : decorations)
                if (decoration.column > column)
                    --decoration.column;
        }
    }
    endRemoveColumns();
}

int ReportListModel::InsertRow(int row, const QString& firstText)
{
    if (row < 0)
        return -1;
    row = std::min(row, RowCount());
    // Rows of one list are alike: room for as much as the row filled last took saves the
    // reallocations while this one is filled.
    const qsizetype expected = m_growingRow >= 0 ? m_rows[static_cast<size_t>(m_growingRow)].cells.size() : 0;
    // Comes after `expected` is read, since it forgets the growing row, and before the insertion,
    // which could shift the row that index means.
    SettleGrowingRow();
    Row fresh;
    const QStringView first = StoredText(firstText);
    fresh.cells.reserve(std::max(expected, first.size()));
    fresh.cells.append(first);
    // An empty first text counts as a cell too, so that SetText() puts a separator before the next
    // one.
    fresh.cellCount = 1;

    if (row == RowCount()) {
        // Appended rows are announced to the view together, once control returns to the event
        // loop or as soon as anything needs the view to know them.
        m_rows.push_back(std::move(fresh));
        m_growingRow = row;
        // One queued call serves every row appended until it runs.
        if (!m_announceQueued) {
            m_announceQueued = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Cleared before announcing, so that a row appended by a slot reacting to the
                    // announcement queues a call of its own.
                    m_announceQueued = false;
                    AnnouncePendingRows();
                },
                Qt::QueuedConnection);
        }
        return row;
    }

    // Rows appended earlier must be known to the views before a row is inserted among them;
    // afterwards m_announcedRows equals RowCount() and can simply be counted up.
    AnnouncePendingRows();
    beginInsertRows(QModelIndex(), row, row);
    m_rows.insert(m_rows.begin() + row, std::move(fresh));
    m_growingRow = row;
    ++m_announcedRows;
    endInsertRows();
    return row;
}

void ReportListModel::AnnouncePendingRows()
{
    // Also the way out for a queued call whose rows were announced or removed in the meantime.
    if (m_announcedRows >= RowCount())
        return;
    // With 3 rows announced and 10 stored, rows 3 to 9 are announced. The count is raised before
    // endInsertRows(), whose signal makes views ask for rowCount().
    beginInsertRows(QModelIndex(), m_announcedRows, RowCount() - 1);
    m_announcedRows = RowCount();
    endInsertRows();
}

bool ReportListModel::RemoveRow(int row)
{
    if (!IsRow(row))
        return false;
    // m_growingRow is a plain index, which the erasure could leave pointing at another row or past
    // the end.
    SettleGrowingRow();
    AnnouncePendingRows();
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.erase(m_rows.begin() + row);
    --m_announcedRows;
    endRemoveRows();
    return true;
}

void ReportListModel::RemoveAllRows()
{
    beginResetModel();
    // InsertRow() uses this index unchecked, so it must not survive the rows.
    m_growingRow = -1;
    m_rows.clear();
    m_announcedRows = 0;
    m_rows.shrink_to_fit();
    endResetModel();
}

bool ReportListModel::SetText(int row, int column, const QString& text)
{
    if (!IsRow(row) || column < 0 || column >= m_columnCount)
        return false;
    Row& target = m_rows[static_cast<size_t>(row)];
    QString& cells = target.cells;
    const QStringView stored = StoredText(text);
    if (column < target.cellCount) {
        const CellSpan span = FindCell(cells, column);
        // An unchanged text counts as success but causes neither a rebuild nor a repaint.
        if (QStringView(cells).mid(span.start, span.length) == stored)
            return true;
        // Built anew at its exact size: a row's string is never left with spare capacity.
        QString rebuilt;
        rebuilt.reserve(cells.size() - span.length + stored.size());
        rebuilt.append(QStringView(cells).left(span.start));
        rebuilt.append(stored);
        rebuilt.append(QStringView(cells).mid(span.start + span.length));
        cells = std::move(rebuilt);
    } else {
        // The common case while a screen fills a row from left to right: appended in place; the
        // spare room goes when the next row is inserted.
        if (row != m_growingRow) {
            SettleGrowingRow();
            m_growingRow = row;
        }
        // Cells skipped over become empty ones: from "a" with one cell, setting column 3 adds 3 -
        // 1 + 1 = 3 separators. A row without cells needs no separator before its first, so column
        // 2 adds just 2.
        const qsizetype separators = column - target.cellCount + (target.cellCount > 0 ? 1 : 0);
        for (qsizetype i = 0; i < separators; ++i)
            cells.append(kCellSeparator);
        cells.append(stored);
        target.cellCount = static_cast<quint16>(column + 1);
    }
    NotifyRowChanged(row);
    return true;
}

QString ReportListModel::Text(int row, int column) const
{
    if (!IsRow(row) || column < 0)
        return {};
    const Row& target = m_rows[static_cast<size_t>(row)];
    if (column >= target.cellCount)
        return {};
    const CellSpan span = FindCell(target.cells, column);
    return span.start < 0 ? QString() : target.cells.mid(span.start, span.length);
}

bool ReportListModel::SetCheck(int row, int state)
{
    if (!IsRow(row))
        return false;
    // Clamped to what the byte holds: -1 becomes 0 and 300 becomes 255. The delegate draws a box
    // for 0 and 1 only, so a higher state shows none.
    m_rows[static_cast<size_t>(row)].check = static_cast<quint8>(std::clamp(state, 0, 255));
    NotifyRowChanged(row);
    return true;
}

int ReportListModel::Check(int row) const
{
    return IsRow(row) ? m_rows[static_cast<size_t>(row)].check : -1;
}

bool ReportListModel::SetItemData(int row, quintptr data)
{
    if (!IsRow(row))
        return false;
    m_rows[static_cast<size_t>(row)].data = data;
    return true;
}

quintptr ReportListModel::ItemData(int row) const
{
    // 0 stands both for a missing row and for data that was not set.
    return IsRow(row) ? m_rows[static_cast<size_t>(row)].data : 0;
}

bool ReportListModel::SetRowTextColour(int row, const QColor& colour)
{
    if (!IsRow(row))
        return false;
    Row& target = m_rows[static_cast<size_t>(row)];
    target.textColour = colour.rgb();
    target.hasTextColour = true;
    return true;
}

bool ReportListModel::SetCellTextColour(int row, int column, const QColor& colour)
{
    if (!IsRow(row) || column < 0 || column >= m_columnCount)
        return false;
    CellDecoration& decoration = DecorationOf(m_rows[static_cast<size_t>(row)], column);
    decoration.hasColour = true;
    decoration.colour = colour.rgb();
    return true;
}

std::optional<QColor> ReportListModel::TextColour(int row, int column) const
{
    if (!IsRow(row))
        return std::nullopt;
    const Row& target = m_rows[static_cast<size_t>(row)];
    // An entry may exist for a tip or pictures alone; without a colour of its own the cell falls
    // back to the row's.
    if (const CellDecoration* decoration = FindDecoration(target, column); decoration && decoration->hasColour)
        return QColor::fromRgb(decoration->colour);
    if (target.hasTextColour)
        return QColor::fromRgb(target.textColour);
    return std::nullopt;
}

bool ReportListModel::SetCellToolTip(int row, int column, const QString& tip)
{
    if (!IsRow(row) || column < 0 || column >= m_columnCount)
        return false;
    Row& target = m_rows[static_cast<size_t>(row)];
    // Clearing a tip that cannot exist must not create an entry for it.
    if (tip.isEmpty() && !FindDecoration(target, column))
        return true;
    DecorationOf(target, column).toolTip = tip;
    return true;
}

QString ReportListModel::ToolTip(int row, int column) const
{
    if (!IsRow(row))
        return {};
    const CellDecoration* decoration = FindDecoration(m_rows[static_cast<size_t>(row)], column);
    return decoration ? decoration->toolTip : QString();
}

void ReportListModel::SetCellPictures(int row, int column, CellPictures pictures)
{
    if (!IsRow(row) || column < 0)
        return;
    CellDecoration& decoration = DecorationOf(m_rows[static_cast<size_t>(row)], column);
    decoration.hasPictures = true;
    decoration.pictures = pictures;
    NotifyRowChanged(row);
}

std::optional<ReportListModel::CellPictures> ReportListModel::Pictures(int row, int column) const
{
    if (!IsRow(row))
        return std::nullopt;
    const CellDecoration* decoration = FindDecoration(m_rows[static_cast<size_t>(row)], column);
    if (!decoration || !decoration->hasPictures)
        return std::nullopt;
    return decoration->pictures;
}

bool ReportListModel::RemovePicturesOfColumn(int column)
{
    bool removed = false;
    for (Row& row : m_rows) {
        if (!row.decorations)
            continue;
        for (CellDecoration& decoration : *row.decorations) {
            if (decoration.column == column && decoration.hasPictures) {
                // Only the flag is cleared, as the entry may also hold the cell's colour and tip.
                decoration.hasPictures = false;
                removed = true;
            }
        }
    }
    return removed;
}

// Finds the cell's entry or adds one, so a row has at most one per column. The reference holds
// only until another entry is added to the row, which may move the vector's contents.
ReportListModel::CellDecoration& ReportListModel::DecorationOf(Row& row, int column)
{
    if (!row.decorations)
        row.decorations = std::make_unique<std::vector<CellDecoration>>();
    for (CellDecoration& decoration : *row.decorations)
        if (decoration.column == column)
            return decoration;
    CellDecoration fresh;
    fresh.column = column;
    row.decorations->push_back(fresh);
    return row.decorations->back();
}

// Unlike DecorationOf() this adds nothing, so reading a cell leaves a plain row without a
// decoration list.
const ReportListModel::CellDecoration* ReportListModel::FindDecoration(const Row& row, int column) const
{
    if (!row.decorations)
        return nullptr;
    for (const CellDecoration& decoration : *row.decorations)
        if (decoration.column == column)
            return &decoration;
    return nullptr;
}

void ReportListModel::SettleGrowingRow()
{
    if (m_growingRow >= 0 && m_growingRow < RowCount()) {
        // Rows reserved from their predecessor's size mostly fit closely; only real slack is
        // worth a reallocation.
        QString& cells = m_rows[static_cast<size_t>(m_growingRow)].cells;
        // A string of 80 characters may keep 80 / 8 + 8 = 18 spare ones; with more it is
        // reallocated.
        if (cells.capacity() - cells.size() > cells.size() / 8 + 8)
            cells.squeeze();
    }
    m_growingRow = -1;
}

void ReportListModel::SetShownRowsProbe(std::function<bool(int row)> isRowShown)
{
    m_isRowShown = std::move(isRowShown);
}

void ReportListModel::NotifyRowChanged(int row)
{
    if (row >= m_announcedRows)
        return;  // the view paints it fresh once it learns of it
    // Without a probe, changes to all announced rows are sent.
    if (m_isRowShown && !m_isRowShown(row))
        return;
    // Covers the whole row whichever cell changed; without columns the last index is held at 0
    // instead of -1.
    emit dataChanged(index(row, 0), index(row, std::max(0, m_columnCount - 1)));
}
