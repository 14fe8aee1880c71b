#include "uikit/ProgramResource.h"

#include <QCoreApplication>
#include <QImageReader>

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
    QImageReader reader(ResourceImagePath(resourceId));
    return reader.read();
}

}  // namespace uikit
