#pragma once
// The printer picker of the program: Qt's print dialog without page numbers and without
// printing to a file.

#include "platform/PrinterPicker.h"

class PrintDialogPrinterPicker : public platform::PrinterPicker {
public:
    platform::PrinterChoice Pick(QPrinter& printer) override;

    // Installs this picker for the program.
    static void Install();
};
