#pragma once
// Reads the resolution an image file declares in its header: JFIF density and EXIF tags of
// JPEG files, the pHYs chunk of PNG, the BMP info header and the TIFF resolution tags.
// Qt's own readers fill in a screen-dependent default for files without one, which would make
// the same file read differently on two machines.

#include <QString>
#include <QtGlobal>

struct ImageResolution {
    int xDpi = 0;
    int yDpi = 0;
    bool declared = false;   // false: the file declares none
};

class CImageResolutionReader {
public:
    // Resolution assumed for a file that declares none, as the Windows image library did.
    static constexpr int kDefaultDpi = 96;

    // Parses the header bytes of an image file of any supported kind. Never reads outside data.
    static ImageResolution FromBytes(const uchar* data, qint64 size);
    // Same for a file; not declared when it cannot be opened.
    static ImageResolution FromFile(const QString& path);
};
