/*
 * Turns tenths of a point into rounded pixels: 105 at scale 1.0 gives 14.
 */
#include "invoiceface/FaceFont.h"

#include <cmath>

FaceFont FaceFont::Point(const QString& family, int tenthsOfPoint, double displayScale, int weight)
{
    FaceFont f;
    f.family = family;
    f.pixelSize = static_cast<int>(std::lround(tenthsOfPoint * 96.0 * displayScale / 720.0));
    f.weight = weight;
    return f;
}
