#include "admin/CPageSysManageFeeType.h"

#include "admin/WhitePage.h"

CPageSysManageFeeType::CPageSysManageFeeType(QWidget* parent)
    : QWidget(parent)
{
    admin::PaintWhite(*this);
}
