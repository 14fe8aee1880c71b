#pragma once
// Loads fontconfig's configuration and font caches on a worker thread while the GUI thread
// connects to the display. Qt reads them the first time a widget needs a font (parsing dozens of
// configuration files, a large part of the first dialog's start); fontconfig keeps the loaded
// configuration for the whole process, so Qt then finds it ready. Create it first thing in main;
// the worker is joined when the object dies.

#include <thread>

namespace uikit {

class FontCatalogueWarmUp
{
public:
    FontCatalogueWarmUp();
    ~FontCatalogueWarmUp() = default;
    FontCatalogueWarmUp(const FontCatalogueWarmUp&) = delete;
    FontCatalogueWarmUp& operator=(const FontCatalogueWarmUp&) = delete;

private:
    std::jthread m_loader;
};

}  // namespace uikit
