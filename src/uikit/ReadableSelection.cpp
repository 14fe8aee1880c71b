/*
 * Installs an item delegate on the view and changes the selection colours in its palette.
 */
#include "uikit/ReadableSelection.h"

#include "uikit/BoldSelectionDelegate.h"

#include <QAbstractItemView>
#include <QPalette>

namespace uikit {

void ShowSelectionReadably(QAbstractItemView& view)
{
    view.setItemDelegate(new BoldSelectionDelegate(&view));
    QPalette selection = view.palette();
    // Set without a colour group, so active, inactive and disabled views share it.
    selection.setColor(QPalette::Highlight, QColor(0, 51, 153));
    selection.setColor(QPalette::HighlightedText, Qt::white);
    view.setPalette(selection);
}

}  // namespace uikit
