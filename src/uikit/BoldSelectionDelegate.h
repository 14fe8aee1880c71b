#pragma once
// An item delegate that writes the captions of selected items in bold: the thin strokes of the
// 宋体 captions, anti-aliased light on a dark selection, read as a faint grey otherwise. The item's
// size is measured in the same font, so a view sized to its contents still shows it whole.

#include <QStyledItemDelegate>

class BoldSelectionDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
