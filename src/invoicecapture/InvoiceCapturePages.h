#pragma once
// The purchase invoice page offers itself to the page switcher. main.cpp calls this once before
// the application starts.

namespace invoicecapture {

void RegisterInvoiceCapturePages();

}  // namespace invoicecapture
