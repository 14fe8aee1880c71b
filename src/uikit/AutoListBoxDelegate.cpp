/*
 * Draws an entry as a plain coloured bar whose height comes from the list, and writes the painted
 * rectangle back into the list.
 */
#include "uikit/AutoListBoxDelegate.h"

#include "uikit/CAutoListBox.h"

#include <QPainter>

AutoListBoxDelegate::AutoListBoxDelegate(CAutoListBox& list)
    : QStyledItemDelegate(&list), m_list(list)
{
}

void AutoListBoxDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Q_UNUSED(index);
    // Overwritten by each entry painted, so after a full repaint it holds the last one drawn, not
    // the current row.
    m_list.m_rcLastItem = option.rect;
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    painter->fillRect(option.rect, selected ? kSelectedFill : option.palette.color(QPalette::Base));
    // Whoever draws over the entry writes in the entry's text colour.
    painter->setPen(selected ? kSelectedText : option.palette.color(QPalette::Text));
}

QSize AutoListBoxDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Q_UNUSED(index);
    return QSize(option.rect.width(), m_list.GetItemHeight());
}
