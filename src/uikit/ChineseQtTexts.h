#pragma once
// Qt's own texts (the buttons of message boxes, file and print dialogs, edit menus) in Chinese,
// whatever the desktop's language: the program speaks Chinese throughout.

#include <QLocale>

namespace uikit {
// Loads Qt's Chinese catalogue from Qt's translations folder into the running application,
// with the few texts of Qt 6 that the catalogue lacks (the kinds in a file dialog's type
// column), and makes Chinese the default locale, so that calendars and file kinds read in
// Chinese. Call once after the QApplication exists; false when the catalogue is not installed
// (Qt then keeps its English texts).
bool InstallChineseQtTexts();
// The locale of the program's texts: Chinese as written in China.
QLocale ChineseLocale();
}
