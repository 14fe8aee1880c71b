/*
 * Holds one process-wide picker behind a mutex, starting with one whose empty answers read as a
 * cancelled dialog.
 */
#include "platform/FilePicker.h"

#include <mutex>

namespace platform {
namespace {
class CancellingPicker final : public FilePicker {
public:
    QStringList openFiles(const OpenFileRequest&) override { return {}; }
    QString saveFile(const SaveFileRequest&) override { return {}; }
    QString folder(const FolderRequest&) override { return {}; }
};

std::mutex g_pickerMutex;
std::shared_ptr<FilePicker>& pickerSlot()
{
    static std::shared_ptr<FilePicker> picker = std::make_shared<CancellingPicker>();
    return picker;
}
}  // namespace

FilePicker& CurrentFilePicker()
{
    std::lock_guard lock(g_pickerMutex);
    // The lock covers the lookup only: the picker's calls run outside it, and the reference is
    // good while some shared_ptr still owns the picker.
    return *pickerSlot();
}

std::shared_ptr<FilePicker> SetFilePicker(std::shared_ptr<FilePicker> picker)
{
    std::lock_guard lock(g_pickerMutex);
    if (!picker)
        picker = std::make_shared<CancellingPicker>();
    std::swap(pickerSlot(), picker);
    return picker;
}

}  // namespace platform
