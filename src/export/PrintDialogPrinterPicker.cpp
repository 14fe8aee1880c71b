#include "export/PrintDialogPrinterPicker.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

platform::PrinterChoice PrintDialogPrinterPicker::Pick(QPrinter& printer)
{
    // Test infrastructure: the end-to-end tests print into a PDF file without a dialog.
    const QString testFile = qEnvironmentVariable("TALVORIUM_PRINT_TO_PDF");
    if (!testFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(testFile);
        printer.setResolution(600);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Portrait);
        return platform::PrinterChoice::Chosen;
    }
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
