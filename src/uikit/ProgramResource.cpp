#include "uikit/ProgramResource.h"

#include "uikit/HugePageImage.h"

#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QPixmap>

namespace uikit {

namespace {

// Pictures from this size on (4 MiB of 32-bit pixels) get huge pages.
constexpr qint64 kHugePagePixels = qint64(1) << 20;

}  // namespace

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
    reader.setAutoDetectImageFormat(false);
    QImage picture;
    // A large picture is decoded straight into an image on huge pages (Qt's reader keeps an
    // image of the right size and format it is handed); small ones are not worth the 2 MiB.
    const QSize size = reader.size();
    if (qint64(size.width()) * size.height() >= kHugePagePixels)
        picture = AllocateHugePageImage(size, reader.imageFormat());
    if (!reader.read(&picture))
        return {};
    return picture;
}

QIcon LoadResourceIcon(unsigned resourceId)
{
    const QImage picture = LoadResourceImage(resourceId);
    return picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture));
}

}  // namespace uikit
