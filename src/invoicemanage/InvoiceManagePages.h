#pragma once
// The invoice management page offers itself to the page switcher. main.cpp calls this once
// before the application starts.

namespace invoicemanage {

void RegisterInvoiceManagePages();

}  // namespace invoicemanage
