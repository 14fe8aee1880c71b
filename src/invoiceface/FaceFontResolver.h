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
    // Reusing one QFont per request keeps Qt's font engine attached to it: a fresh QFont looks
    // its engine up again under Qt's process-wide font lock, which serialises drawing threads.
    QHash<QString, QFont> m_fonts;
};
