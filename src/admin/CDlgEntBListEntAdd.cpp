/*
 * Hands the enterprise family to BlacklistEntryDialog, which does the rest.
 */
#include "admin/CDlgEntBListEntAdd.h"

CDlgEntBListEntAdd::CDlgEntBListEntAdd(QWidget* parent)
    : BlacklistEntryDialog(BlacklistFamily::Enterprise(), parent)
{
}
