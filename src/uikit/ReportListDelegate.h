#pragma once
// Paints the cells of the report list: light-blue and plain rows in turn, the selection colours
// on a selected row while the list has the focus (or always shows its selection) and on the
// drop-highlighted row while it lacks the focus, the text in the cell's or the row's colour, a
// check box in column 0 and pictures in place of texts.

#include <QStyledItemDelegate>

class ReportListModel;
struct ReportListAppearance;

class ReportListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    ReportListDelegate(const ReportListModel& model, const ReportListAppearance& appearance, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Fill of an even (0, 2, 4 …) row that is not shown selected.
    static QColor EvenRowColour() { return QColor(224, 244, 255); }
    static QColor GridColour() { return QColor(218, 218, 218); }
    // The check box of a row inside its column-0 cell: a fifth of the height off above and below.
    static QRect CheckBoxRect(const QRect& cell);
    // The pixels a text keeps clear of its column's right edge (or of what the list shows of it):
    // a text whole to the last pixel read as one with the next column's.
    static constexpr int kTextAir = 2;
    // Whether a one-line text of that width shows whole in a cell whose text room (from its
    // first pixel to the right edge in sight) is that wide.
    static bool TextFitsRoom(int textWidth, int room) { return textWidth <= room - kTextAir; }

private:
    bool IsShownSelected(const QStyleOptionViewItem& option, int row) const;
    bool PaintPicture(QPainter& painter, const QRect& cell, int row, int column, bool selected) const;

    const ReportListModel& m_model;
    const ReportListAppearance& m_appearance;
};
