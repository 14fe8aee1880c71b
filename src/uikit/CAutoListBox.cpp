/*
 * Leaves the drawing of entries to its delegate and reports a key before the base class acts on
 * it.
 */
#include "uikit/CAutoListBox.h"

#include "uikit/AutoListBoxDelegate.h"

#include <QKeyEvent>

CAutoListBox::CAutoListBox(QWidget* parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new AutoListBoxDelegate(*this));
}

void CAutoListBox::SetItemHeight(int height)
{
    m_nItemHeight = height;
    // The height reaches the view through the delegate's sizeHint, which is asked again on a new
    // layout.
    scheduleDelayedItemsLayout();
}

void CAutoListBox::keyPressEvent(QKeyEvent* event)
{
    emit KeyToItem(event->key(), currentRow());
    QListWidget::keyPressEvent(event);
}
