#pragma once
// The printer picker of the program: Qt's print dialog without page numbers and without
// printing to a file. With TALVORIUM_PRINT_TO_PDF set to a file path (end-to-end tests) it
// shows nothing and prints into that PDF file at 600 dpi on A4 portrait.

#include "platform/PrinterPicker.h"

class PrintDialogPrinterPicker : public platform::PrinterPicker {
public:
    platform::PrinterChoice Pick(QPrinter& printer) override;

    // Installs this picker for the program.
    static void Install();
};
