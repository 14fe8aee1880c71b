#include "uikit/CCustomList.h"

CCustomList::CCustomList(QWidget* parent)
    : QTreeWidget(parent)
{
    // Rows are entries of a report, not branches of a tree.
    setRootIsDecorated(false);
}
