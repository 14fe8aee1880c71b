#pragma once
// Opens files through QDesktopServices on the GUI thread. Installed once at start-up behind
// platform::CurrentFileOpener.

#include "platform/FileOpener.h"

class DesktopFileOpener final : public platform::FileOpener {
public:
    bool open(const QString& path) override;
};

namespace uikit {
void InstallFileOpener();
}
