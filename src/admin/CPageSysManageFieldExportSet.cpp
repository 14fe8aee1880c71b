#include "admin/CPageSysManageFieldExportSet.h"

#include "admin/WhitePage.h"

CPageSysManageFieldExportSet::CPageSysManageFieldExportSet(QWidget* parent)
    : QWidget(parent)
{
    admin::PaintWhite(*this);
}

void CPageSysManageFieldExportSet::RefreshPage()
{
}
