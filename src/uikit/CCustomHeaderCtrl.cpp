/*
 * Passes orientation and parent to QHeaderView; the pointer list starts empty.
 */
#include "uikit/CCustomHeaderCtrl.h"

CCustomHeaderCtrl::CCustomHeaderCtrl(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent)
{
}
