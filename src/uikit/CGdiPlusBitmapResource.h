#pragma once
// A picture taken from the program's own resources (the "PNG" pictures shipped in the program folder).

#include "uikit/CGdiPlusBitmap.h"

#include <QString>

class CGdiPlusBitmapResource : public CGdiPlusBitmap {
public:
    // Loads the resource with that number; true when a picture was decoded, else the object is empty.
    bool Load(unsigned resourceId, const QString& resourceType = QStringLiteral("PNG"));
    // The same for a resource known by name ("<name>.png" among the resources).
    bool Load(const QString& resourceName, const QString& resourceType = QStringLiteral("PNG"));

private:
    bool LoadFile(const QString& path, const QString& resourceType);
};
