#pragma once
// Paints one entry of the check-box combo: a check box in a square as wide as the font's
// character height plus 6, then one blank and the text, single line, vertically centred, ended
// with an ellipsis when too long; selected entries in the highlight colours.

#include <QStyledItemDelegate>

class CheckComboItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Entry height for the font: character height + leading + 2.
    static int EntryHeight(const QFont& font);
    // The box's rectangle in an entry.
    static QRect BoxRect(const QRect& entry, const QFont& font);
    // Draws an entry with or without a box (the closed field without a current item has none).
    static void PaintEntry(QPainter& painter, const QRect& entry, const QString& text, bool withBox, bool checked,
                           bool selected, bool focused, const QPalette& palette, const QFont& font,
                           const QWidget* widget);
};
