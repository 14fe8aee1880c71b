#pragma once
// Pictures the program ships by resource number: "<program folder>/Images/Resources/<id>.<type>"
// (the type in lower case, "png" for "PNG").

#include <QImage>
#include <QString>

namespace uikit {

// The picture of that number in premultiplied ARGB, ready for alpha-blended drawing; a null
// image when the file is missing or cannot be decoded.
QImage LoadResourceImage(unsigned resourceId, const QString& resourceType);

}  // namespace uikit
