#include "uikit/CGdiPlusBitmapResource.h"

#include "uikit/ProgramResource.h"

#include <QFileInfo>
#include <QImageReader>

bool CGdiPlusBitmapResource::Load(unsigned resourceId, const QString& resourceType)
{
    return LoadFile(uikit::ResourceImagePath(resourceId), resourceType);
}

bool CGdiPlusBitmapResource::Load(const QString& resourceName, const QString& resourceType)
{
    // A resource name is a plain name; anything that could leave the resource folder is not one.
    if (resourceName.isEmpty() || resourceName != QFileInfo(resourceName).fileName()) {
        Empty();
        return false;
    }
    return LoadFile(uikit::ResourceImagePath(resourceName), resourceType);
}

bool CGdiPlusBitmapResource::LoadFile(const QString& path, const QString& resourceType)
{
    Empty();
    // Only PNG pictures are shipped as resources.
    if (resourceType.compare(QStringLiteral("PNG"), Qt::CaseInsensitive) != 0)
        return false;
    QImageReader reader(path, "png");
    m_bitmap = reader.read();
    return !m_bitmap.isNull();
}
