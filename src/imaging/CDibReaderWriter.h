#pragma once
// Reads image files into a CDib and writes a CDib to a file.

#include <QString>
#include <QtGlobal>

class CDib;
class QImage;

struct DibImageInfo {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;   // 1, 8 or 24; 0 for a pixel format that is none of these
    int xDpi = 0;
    int yDpi = 0;
};

class CDibReaderWriter {
public:
    virtual ~CDibReaderWriter() = default;

    // 1 when the file can be opened as an image, 0 when not.
    virtual int TryOpen(const QString& path) = 0;
    // Reads frame 0 of the file into image. 1 read, 0 failed (image then empty).
    virtual int Read(CDib& image, const QString& path, int frame) = 0;
    // Writes image to path with the option word. 1 written, 0 not written, -1 a depth that
    // no writer takes.
    virtual int Write(const CDib& image, const QString& path, quint32 option) = 0;
    // Size, depth and resolution of the file without reading its pixels. 1 when known, 0 not.
    virtual int GetImageInfo(const QString& path, DibImageInfo& info) = 0;
    // Reads the file reduced to fit maxWidth x maxHeight, keeping its proportions.
    virtual int ReadScaled(CDib& image, const QString& path, int maxWidth, int maxHeight) { Q_UNUSED(image); Q_UNUSED(path); Q_UNUSED(maxWidth); Q_UNUSED(maxHeight); return 0; }
    // Number of frames (pages of a multi-page TIFF); 0 when unknown.
    virtual int GetFrameCount(const QString& path) { Q_UNUSED(path); return 0; }
    // Takes the pixels of an image in memory as a read of a file would. 1 done, 0 failed.
    virtual int ReadFromImage(CDib& image, const QImage& source) = 0;
};
