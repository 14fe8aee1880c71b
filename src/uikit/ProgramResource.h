#pragma once
// Pictures the program ships next to its executable, found by the resource number the screens
// use for them ("Images/Resources/<number>.png" in the program folder).

#include <QIcon>
#include <QImage>
#include <QString>

namespace uikit {

// The folder of the running executable, without a trailing separator.
QString ProgramFolder();

// Full path of the picture with that resource number.
QString ResourceImagePath(unsigned resourceId);
// Full path of the picture of a named resource ("<name>.png" beside the numbered ones).
QString ResourceImagePath(const QString& resourceName);

// Loads the picture with that resource number; a null image when it is missing or unreadable,
// or when another type than "PNG" (in any case) is asked for: only PNG pictures are shipped.
QImage LoadResourceImage(unsigned resourceId, const QString& resourceType = QStringLiteral("PNG"));

// Reads a shipped PNG picture with Qt's own PNG reader; a null image when it is missing or is no
// PNG. A reader left to guess would load every image plug-in of Qt first to ask it about the file,
// which costs a start of the program tens of milliseconds.
QImage ReadShippedPng(const QString& path);

// The picture with that resource number as an icon (read as above); a null icon when it is
// missing or unreadable.
QIcon LoadResourceIcon(unsigned resourceId);

}  // namespace uikit
