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

TEST(PrinterPicker, TheProgramWithoutAPickerCancels)
{
    const auto previous = platform::SetPrinterPicker(nullptr);
    QPrinter printer;
    EXPECT_EQ(platform::CurrentPrinterPicker().Pick(printer), platform::PrinterChoice::Cancelled);
    platform::SetPrinterPicker(previous);
}

}  // namespace
