#pragma once
// Turns a FaceFont into a QFont. A GDI cell height becomes the pixel size whose ascent + descent
// equals it (or the largest that stays below it); the answers are cached per resolver, which
// belongs to one renderer and so to one thread.

#include "invoiceface/FaceFont.h"

#include <QFont>
#include <QHash>

class FaceFontResolver
{
public:
    QFont resolve(const FaceFont& font);

private:
    int pixelSizeForCell(const QFont& base, int cellHeight);

    QHash<QString, int> m_pixelSizes;
};
