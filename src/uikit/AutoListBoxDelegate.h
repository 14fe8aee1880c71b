#pragma once
// Paints the entries of a CAutoListBox: its item height, a fill and no text; notes in the list
// where it painted last.

#include <QColor>
#include <QStyledItemDelegate>

class CAutoListBox;

class AutoListBoxDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr QColor kSelectedFill{182, 218, 243};
    static constexpr QColor kSelectedText{222, 55, 55};

    // The list owns the delegate and outlives it.
    explicit AutoListBoxDelegate(CAutoListBox& list);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    CAutoListBox& m_list;
};
