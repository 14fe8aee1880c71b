/*
 * Maps the scan format setting to a file extension, dot included.
 */
#include "foundation/ScanFileExtension.h"

QString ScanFileExtension(int imageFormat)
{
    switch (imageFormat) {
    case 1: return QStringLiteral(".tif");
    case 2: return QStringLiteral(".bmp");
    default: return QStringLiteral(".jpg");
    }
}
