#include "uikit/BoldSelectionDelegate.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

void BoldSelectionDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // sizeHint passes no selection state: the view's own selection says whether it is selected.
    const auto* view = qobject_cast<const QAbstractItemView*>(parent());
    const bool selected = (option->state & QStyle::State_Selected)
                          || (view && view->selectionModel() && view->selectionModel()->isSelected(index));
    if (selected)
        option->font.setBold(true);
}
