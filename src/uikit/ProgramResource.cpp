/*
 * Builds the path of a shipped picture from its number or name and decodes the PNG found there;
 * failures come back as null images or icons.
 */
#include "uikit/ProgramResource.h"

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QPixmap>

namespace uikit {

QString ProgramFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString ResourceImagePath(unsigned resourceId)
{
    return ResourceImagePath(QString::number(resourceId));
}

QString ResourceImagePath(const QString& resourceName)
{
    return ProgramFolder() + QStringLiteral("/Images/Resources/") + resourceName + QStringLiteral(".png");
}

QImage LoadResourceImage(unsigned resourceId, const QString& resourceType)
{
    if (resourceType.compare(QStringLiteral("PNG"), Qt::CaseInsensitive) != 0)
        return {};
    return ReadShippedPng(ResourceImagePath(resourceId));
}

QImage ReadShippedPng(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&file, "png");
    // With detection left on, "png" would be only the first guess and a file that failed it would
    // be tried as other formats.
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// Builds a QPixmap, which belongs on the GUI thread; the functions above stop at QImage.
QIcon LoadResourceIcon(unsigned resourceId)
{
    const QImage picture = LoadResourceImage(resourceId);
    return picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture));
}

}  // namespace uikit
