/*
 * Hands a local path, as a file URL, to the desktop's own program for it, and registers that
 * opener with the platform layer.
 */
#include "uikit/DesktopFileOpener.h"

#include "uikit/GuiThreadCall.h"

#include <QDesktopServices>
#include <QUrl>

bool DesktopFileOpener::open(const QString& path)
{
    bool opened = false;
    uikit::CallOnGuiThread([&] { opened = QDesktopServices::openUrl(QUrl::fromLocalFile(path)); });
    return opened;
}

namespace uikit {
void InstallFileOpener()
{
    platform::SetFileOpener(std::make_shared<DesktopFileOpener>());
}
}  // namespace uikit
