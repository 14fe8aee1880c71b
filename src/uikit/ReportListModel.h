#pragma once
// The rows of the report list CListCtrlCl: cell texts, check state, item data, text colours and
// cell pictures. A row's colours and pictures live with the row, so they move with it when rows
// before it are inserted or deleted and never paint onto another row.
//
// A row keeps its cell texts in one string, separated by U+0000: the list, like the list view it
// stands in for, ends every text at its first NUL, so the separator never occurs inside a text.
// One allocation per row keeps a list of 100,000 invoices small.

#include <QAbstractTableModel>
#include <QColor>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ReportListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The picture numbers of a cell: shown normally and while its row is shown selected.
    struct CellPictures {
        int normal = 0;
        int selected = 0;
    };

    explicit ReportListModel(QObject* parent = nullptr);
    ~ReportListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Every row, including appended ones the views have not been told of yet (rowCount() counts
    // only the announced ones).
    int RowCount() const { return static_cast<int>(m_rows.size()); }
    // Tells the views of the rows appended since the last announcement. Appends are announced in
    // one go: a screen appending 100,000 rows would otherwise send 100,000 insertions through
    // every view, header and selection model.
    void AnnouncePendingRows();
    int ColumnCount() const { return m_columnCount; }

    // Columns: cell texts, colours and pictures of the later columns move up or down with them.
    void InsertColumnAt(int column);
    void RemoveColumnAt(int column);

    // Inserts a row before `row` (appends when `row` is past the end); returns its index, -1 for
    // a negative index.
    int InsertRow(int row, const QString& firstText);
    bool RemoveRow(int row);
    void RemoveAllRows();

    bool SetText(int row, int column, const QString& text);
    QString Text(int row, int column) const;

    bool SetCheck(int row, int state);
    int Check(int row) const;  // -1 for a row that does not exist
    bool SetItemData(int row, quintptr data);
    quintptr ItemData(int row) const;

    bool SetRowTextColour(int row, const QColor& colour);
    bool SetCellTextColour(int row, int column, const QColor& colour);
    // The cell's own colour, else its row's; none when neither was set.
    std::optional<QColor> TextColour(int row, int column) const;

    // The tip shown while the pointer rests on the cell; an empty text shows none.
    bool SetCellToolTip(int row, int column, const QString& tip);
    QString ToolTip(int row, int column) const;

    void SetCellPictures(int row, int column, CellPictures pictures);
    std::optional<CellPictures> Pictures(int row, int column) const;
    // Drops the pictures of one column in every row; true when at least one was there.
    bool RemovePicturesOfColumn(int column);

    // The list's own view tells which rows it shows: a change to any other row is not announced,
    // since the view reads the rows afresh when they come into sight. Filling 100,000 rows would
    // otherwise announce two million changes nobody sees.
    void SetShownRowsProbe(std::function<bool(int row)> isRowShown);

private:
    struct CellDecoration {
        int column = 0;
        bool hasColour = false;
        QRgb colour = 0;
        bool hasPictures = false;
        CellPictures pictures;
        QString toolTip;
    };
    struct Row {
        QString cells;
        quintptr data = 0;
        QRgb textColour = 0;
        bool hasTextColour = false;
        quint8 check = 0;
        // Cells the string holds; a row is filled from column 0 up, cells past these are "".
        quint16 cellCount = 0;
        // Rare: only rows with cell colours or pictures carry this.
        std::unique_ptr<std::vector<CellDecoration>> decorations;
    };

    bool IsRow(int row) const { return row >= 0 && row < RowCount(); }
    CellDecoration& DecorationOf(Row& row, int column);
    const CellDecoration* FindDecoration(const Row& row, int column) const;
    void NotifyRowChanged(int row);
    // Gives the row that was being filled back its spare room.
    void SettleGrowingRow();

    std::vector<Row> m_rows;
    int m_columnCount = 0;
    int m_growingRow = -1;
    int m_announcedRows = 0;
    bool m_announceQueued = false;
    std::function<bool(int row)> m_isRowShown;
};
