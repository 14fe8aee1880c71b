#pragma once
// A few valid progressive JPEGs kept from the corpus tests/support/make-valid-jpegs writes (files
// libjpeg's own decoder reads without a word), by cjpeg, jpegtran, ImageMagick and PIL: the
// pictures phones, cameras and tools hand over as they are.

#include "support/TestPaths.h"

#include <QDir>
#include <QStringList>

namespace testsupport {

// Their paths, in name order.
inline QStringList ProgressiveJpegFixtures()
{
    const QDir folder(testpaths::SourceDir() + QStringLiteral("/tests/data/jpegs"));
    QStringList paths;
    for (const QString& name : folder.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
        paths << folder.filePath(name);
    return paths;
}

}  // namespace testsupport
