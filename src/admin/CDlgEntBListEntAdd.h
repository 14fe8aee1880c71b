#pragma once
// The entry dialog of the enterprise black list (企业黑名单).

#include "admin/BlacklistEntryDialog.h"

class CDlgEntBListEntAdd : public BlacklistEntryDialog
{
    Q_OBJECT
public:
    explicit CDlgEntBListEntAdd(QWidget* parent = nullptr);
};
