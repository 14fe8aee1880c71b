#include "uikit/ReportListModel.h"

#include <algorithm>

namespace {

constexpr QChar kCellSeparator = QChar(u'\0');

// Start and length of cell `column` in a row's cell string; start -1 when the row has no such cell.
struct CellSpan {
    qsizetype start = -1;
    qsizetype length = 0;
};

CellSpan FindCell(const QString& cells, int column)
{
    qsizetype start = 0;
    for (int c = 0; c < column; ++c) {
        const qsizetype separator = cells.indexOf(kCellSeparator, start);
        if (separator < 0)
            return {};
        start = separator + 1;
    }
    if (start > cells.size())
        return {};
    const qsizetype end = cells.indexOf(kCellSeparator, start);
    return {start, (end < 0 ? cells.size() : end) - start};
}

int CellCount(const QString& cells)
{
    return cells.isEmpty() ? 0 : static_cast<int>(cells.count(kCellSeparator)) + 1;
}

// A text as the list keeps it: up to its first NUL.
QStringView StoredText(const QString& text)
{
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
    return parent.isValid() ? 0 : RowCount();
}

int ReportListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columnCount;
}

QVariant ReportListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return Text(index.row(), index.column());
}

Qt::ItemFlags ReportListModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void ReportListModel::InsertColumnAt(int column)
{
    column = std::clamp(column, 0, m_columnCount);
    beginInsertColumns(QModelIndex(), column, column);
    ++m_columnCount;
    for (Row& row : m_rows) {
        const CellSpan span = FindCell(row.cells, column);
        if (span.start >= 0)
            row.cells.insert(span.start, kCellSeparator);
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
    beginRemoveColumns(QModelIndex(), column, column);
    --m_columnCount;
    for (Row& row : m_rows) {
        const CellSpan span = FindCell(row.cells, column);
        if (span.start >= 0) {
            // The cell with one of its separators: the following one, or the preceding one for
            // the last cell.
            if (span.start + span.length < row.cells.size())
                row.cells.remove(span.start, span.length + 1);
            else
                row.cells.remove(std::max<qsizetype>(0, span.start - 1), span.length + (span.start > 0 ? 1 : 0));
        }
        if (row.decorations) {
            auto& decorations = *row.decorations;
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
    beginInsertRows(QModelIndex(), row, row);
    Row fresh;
    fresh.cells = StoredText(firstText).toString();
    m_rows.insert(m_rows.begin() + row, std::move(fresh));
    endInsertRows();
    return row;
}

bool ReportListModel::RemoveRow(int row)
{
    if (!IsRow(row))
        return false;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
    return true;
}

void ReportListModel::RemoveAllRows()
{
    beginResetModel();
    m_rows.clear();
    m_rows.shrink_to_fit();
    endResetModel();
}

bool ReportListModel::SetText(int row, int column, const QString& text)
{
    if (!IsRow(row) || column < 0 || column >= m_columnCount)
        return false;
    QString& cells = m_rows[static_cast<size_t>(row)].cells;
    const QStringView stored = StoredText(text);
    const CellSpan span = FindCell(cells, column);
    if (span.start >= 0) {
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
        const int missing = column - std::max(CellCount(cells), 1) + 1;
        QString rebuilt;
        rebuilt.reserve(cells.size() + missing + stored.size());
        rebuilt.append(cells);
        rebuilt.append(QString(missing, kCellSeparator));
        rebuilt.append(stored);
        cells = std::move(rebuilt);
    }
    NotifyRowChanged(row);
    return true;
}

QString ReportListModel::Text(int row, int column) const
{
    if (!IsRow(row) || column < 0)
        return {};
    const QString& cells = m_rows[static_cast<size_t>(row)].cells;
    const CellSpan span = FindCell(cells, column);
    return span.start < 0 ? QString() : cells.mid(span.start, span.length);
}

bool ReportListModel::SetCheck(int row, int state)
{
    if (!IsRow(row))
        return false;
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
    if (const CellDecoration* decoration = FindDecoration(target, column); decoration && decoration->hasColour)
        return QColor::fromRgb(decoration->colour);
    if (target.hasTextColour)
        return QColor::fromRgb(target.textColour);
    return std::nullopt;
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
                decoration.hasPictures = false;
                removed = true;
            }
        }
    }
    return removed;
}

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

const ReportListModel::CellDecoration* ReportListModel::FindDecoration(const Row& row, int column) const
{
    if (!row.decorations)
        return nullptr;
    for (const CellDecoration& decoration : *row.decorations)
        if (decoration.column == column)
            return &decoration;
    return nullptr;
}

void ReportListModel::NotifyRowChanged(int row)
{
    emit dataChanged(index(row, 0), index(row, std::max(0, m_columnCount - 1)));
}
