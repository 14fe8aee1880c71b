#pragma once
// The entry dialog of the goods black list (货物黑名单).

#include "admin/BlacklistEntryDialog.h"

class CDlgGoodsBListGoodAdd : public BlacklistEntryDialog
{
    Q_OBJECT
public:
    explicit CDlgGoodsBListGoodAdd(QWidget* parent = nullptr);
};
