#pragma once
// How a layout asks for a font: a face name and either a GDI cell height (ascent + descent in
// pixels) or, for the few point-sized fonts, a pixel size computed by the layout.

#include <QString>

struct FaceFont
{
    QString family;
    int cellHeight = 0;  // GDI height: ascent + descent in pixels
    int pixelSize = 0;   // when > 0 it is used as the em size directly and cellHeight is ignored
    int weight = 0;      // GDI weight: 0/400 normal, 600 demi-bold, 700 bold
    bool italic = false;
    bool underline = false;
    int stretch = 0;     // percent of the normal average width; 0 leaves it normal

    // A font by face name and cell height, the usual way a layout sizes its text.
    static FaceFont Cell(const QString& family, int cellHeight, int weight = 0)
    {
        FaceFont f;
        f.family = family;
        f.cellHeight = cellHeight;
        f.weight = weight;
        return f;
    }

    // A font by point size in tenths for a 96-dpi device scaled by the display scale; the
    // device's own resolution is ignored so a 300-dpi image does not triple the text.
    static FaceFont Point(const QString& family, int tenthsOfPoint, double displayScale, int weight = 0);

    friend bool operator==(const FaceFont&, const FaceFont&) = default;
};
