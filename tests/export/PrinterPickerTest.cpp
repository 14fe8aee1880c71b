/*
 * Checks what picking a printer reports and sets up when no dialog is involved: with no printers
 * installed, with a PDF file named in the environment, and with the program's picker removed.
 */
#include "export/PrintDialogPrinterPicker.h"

#include <QPrinter>
#include <QPrinterInfo>

#include <gtest/gtest.h>

namespace {

TEST(PrinterPicker, WithoutPrintersThereIsNothingToChoose)
{
    if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "this machine has printers";
    PrintDialogPrinterPicker picker;
    QPrinter printer;
    EXPECT_EQ(picker.Pick(printer), platform::PrinterChoice::NoPrinter);
}

TEST(PrinterPicker, EndToEndTestsPrintIntoAPdfFileWithoutADialog)
{
    qputenv("TALVORIUM_PRINT_TO_PDF", "/tmp/print-test.pdf");
    PrintDialogPrinterPicker picker;
    QPrinter printer;
    EXPECT_EQ(picker.Pick(printer), platform::PrinterChoice::Chosen);
    // Unset as soon as Pick has returned, so that later tests in this process do not see it.
    qunsetenv("TALVORIUM_PRINT_TO_PDF");
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer.outputFileName(), QStringLiteral("/tmp/print-test.pdf"));
    EXPECT_EQ(printer.resolution(), 600);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
}

TEST(PrinterPicker, TheProgramWithoutAPickerCancels)
{
    // The picker set before is put back at the end, since the setting outlives this test.
    const auto previous = platform::SetPrinterPicker(nullptr);
    QPrinter printer;
    EXPECT_EQ(platform::CurrentPrinterPicker().Pick(printer), platform::PrinterChoice::Cancelled);
    platform::SetPrinterPicker(previous);
}

}  // namespace
