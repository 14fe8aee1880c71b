#pragma once
// Maps the Windows font family names the screens ask for onto the Chinese fonts Debian ships.
// Call once after the QGuiApplication exists.

namespace uikit {
void InstallFontSubstitutions();
}
