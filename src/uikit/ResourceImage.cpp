/*
 * Builds a picture's path beside the executable from its number and type, and decodes it into one
 * fixed pixel format whatever format the file uses.
 */
#include "uikit/ResourceImage.h"

#include <QCoreApplication>
#include <QImageReader>

namespace uikit {

QImage LoadResourceImage(unsigned resourceId, const QString& resourceType)
{
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/Images/Resources/")
        + QString::number(resourceId) + QLatin1Char('.') + resourceType.toLower();
    QImageReader reader(path);
    const QImage image = reader.read();
    // A failed read ends here, before any conversion.
    if (image.isNull())
        return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace uikit
