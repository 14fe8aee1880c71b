/*
 * Holds one process-wide opener in a mutex-guarded slot, filled on first use with one that refuses
 * every path.
 */
#include "platform/FileOpener.h"

#include <mutex>

namespace platform {
namespace {
class OpenNothing final : public FileOpener {
public:
    bool open(const QString&) override { return false; }
};

std::mutex g_openerMutex;
std::shared_ptr<FileOpener>& openerSlot()
{
    static std::shared_ptr<FileOpener> opener = std::make_shared<OpenNothing>();
    return opener;
}
}  // namespace

FileOpener& CurrentFileOpener()
{
    std::lock_guard lock(g_openerMutex);
    return *openerSlot();
}

std::shared_ptr<FileOpener> SetFileOpener(std::shared_ptr<FileOpener> opener)
{
    std::lock_guard lock(g_openerMutex);
    if (!opener)
        opener = std::make_shared<OpenNothing>();
    // After the swap the parameter holds the former opener, so the caller's result keeps it alive.
    std::swap(openerSlot(), opener);
    return opener;
}

}  // namespace platform
