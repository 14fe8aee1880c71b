/*
 * Hands the goods family to BlacklistEntryDialog, which does the rest.
 */
#include "admin/CDlgGoodsBListGoodAdd.h"

CDlgGoodsBListGoodAdd::CDlgGoodsBListGoodAdd(QWidget* parent)
    : BlacklistEntryDialog(BlacklistFamily::Goods(), parent)
{
}
