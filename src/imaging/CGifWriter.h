#pragma once
// Writes a CDib as a GIF file with giflib: 1-bit with a black and white palette, 8-bit with 256
// greys, 24-bit mapped onto a fixed palette of a 6 x 6 x 6 colour cube and 40 greys.

#include <QString>

class CDib;

class CGifWriter {
public:
    // True when the whole file was written.
    static bool Write(const CDib& image, const QString& path);
};
