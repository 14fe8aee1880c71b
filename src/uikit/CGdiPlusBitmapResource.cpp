#include "uikit/CGdiPlusBitmapResource.h"

#include "uikit/ProgramResource.h"

#include <QFileInfo>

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
    m_bitmap = uikit::ReadShippedPng(path);
    return !m_bitmap.isNull();
}
