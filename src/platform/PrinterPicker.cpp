/*
 * Holds one process-wide picker in a slot that cancels from first use and again whenever null is
 * installed, so it is never empty. The mutex guards the slot, not the Pick calls.
 */
#include "platform/PrinterPicker.h"

#include <mutex>

namespace platform {
namespace {

class CancellingPrinterPicker final : public PrinterPicker {
public:
    PrinterChoice Pick(QPrinter&) override { return PrinterChoice::Cancelled; }
};

std::mutex g_printerPickerMutex;
std::shared_ptr<PrinterPicker>& PrinterPickerSlot()
{
    static std::shared_ptr<PrinterPicker> picker = std::make_shared<CancellingPrinterPicker>();
    return picker;
}

}  // namespace

PrinterPicker& CurrentPrinterPicker()
{
    std::lock_guard lock(g_printerPickerMutex);
    // The reference owns no share of the picker, so it must not outlive it.
    return *PrinterPickerSlot();
}

std::shared_ptr<PrinterPicker> SetPrinterPicker(std::shared_ptr<PrinterPicker> picker)
{
    std::lock_guard lock(g_printerPickerMutex);
    if (!picker) picker = std::make_shared<CancellingPrinterPicker>();
    std::swap(PrinterPickerSlot(), picker);
    return picker;
}

}  // namespace platform
