#include "export/PrintDialogPrinterPicker.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

platform::PrinterChoice PrintDialogPrinterPicker::Pick(QPrinter& printer)
{
    // Without a printer the dialog could only print to a file, which it does not offer.
    if (QPrinterInfo::availablePrinters().isEmpty()) return platform::PrinterChoice::NoPrinter;
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    return dialog.exec() == QDialog::Accepted ? platform::PrinterChoice::Chosen : platform::PrinterChoice::Cancelled;
}

void PrintDialogPrinterPicker::Install()
{
    platform::SetPrinterPicker(std::make_shared<PrintDialogPrinterPicker>());
}
