#pragma once
// Qt's own texts (the buttons of message boxes, file and print dialogs, edit menus) in Chinese,
// whatever the desktop's language: the program speaks Chinese throughout.

namespace uikit {
// Loads Qt's Chinese catalogue from Qt's translations folder into the running application.
// Call once after the QApplication exists; false when the catalogue is not installed (Qt then
// keeps its English texts).
bool InstallChineseQtTexts();
}
