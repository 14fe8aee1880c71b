#pragma once
// Pictures the program ships next to its executable, found by the resource number the screens
// use for them ("Images/Resources/<number>.png" in the program folder).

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

}  // namespace uikit
