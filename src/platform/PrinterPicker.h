#pragma once
// The printer seam. The widget layer installs a picker that shows the print dialog; tests
// install one that prints into a PDF file. The printer is the caller's: the picker only sets it
// up with the user's choice.

#include <memory>

class QPrinter;

namespace platform {

enum class PrinterChoice {
    Chosen,     // the printer is set up; print on it
    Cancelled,  // the user closed the dialog without printing
    NoPrinter,  // the computer has no printer to choose
};

class PrinterPicker {
public:
    virtual ~PrinterPicker() = default;
    // Lets the user choose a printer and its settings for printer.
    virtual PrinterChoice Pick(QPrinter& printer) = 0;
};

// The picker in use; never null (one that always cancels until one is installed).
PrinterPicker& CurrentPrinterPicker();
// Installs a picker and returns the previous one.
std::shared_ptr<PrinterPicker> SetPrinterPicker(std::shared_ptr<PrinterPicker> picker);

}  // namespace platform
