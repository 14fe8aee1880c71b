#pragma once
// Image files through Qt's readers and writers (JPEG, PNG, BMP, TIFF, GIF), GIF written with
// giflib. Pixels are taken as the CDib conventions require: 1-bit files by their palette (the
// darker entry is black), 8-bit files with a grey palette as grey levels, everything else as
// 24-bit colour without alpha. The resolution is the one the file declares, else 96 dpi.
// JPEG data in a file named like a TIFF file are read by CJpegLoader, without a resolution.

#include "imaging/CDibReaderWriter.h"
#include "imaging/CJpegLoader.h"

#include <QImage>
#include <QSize>

#include <functional>

class CDibRWQt : public CDibReaderWriter {
public:
    CDibRWQt();

    int TryOpen(const QString& path) override;
    int Read(CDib& image, const QString& path, int frame) override;
    int Write(const CDib& image, const QString& path, quint32 option) override;
    int GetImageInfo(const QString& path, DibImageInfo& info) override;
    int ReadScaled(CDib& image, const QString& path, int maxWidth, int maxHeight) override;
    int GetFrameCount(const QString& path) override;
    int ReadFromImage(CDib& image, const QImage& source) override;

    // Writes a picture held by Qt as CDib::Save would write the same pixels: the format of the
    // extension, the option word's parameter, the given resolution. 1 written, 0 not.
    int WriteImage(QImage picture, const QString& path, quint32 option, int xDpi, int yDpi);
    // The bytes WriteImage would write to path, into encoded (GIF, written only to a file, not).
    // 1 encoded, 0 not.
    int EncodeImage(QImage picture, const QString& path, quint32 option, int xDpi, int yDpi, QByteArray& encoded);

    // The rows from top on, at most rows of them, of a picture handed over band by band; a null
    // picture when they cannot be had.
    using BandSource = std::function<QImage(int top, int rows)>;
    // Whether a picture saved at path can be handed to WriteImageInBands.
    static bool WritesInBands(const QString& path);
    // Writes, as WriteImage writes it, a 24-bit picture (RGB32 bands) of the given size that is
    // never held whole: its rows are fetched bandRows at a time. 1 written, 0 not (also when a
    // band could not be had; no file is then left at path).
    int WriteImageInBands(QSize size, int bandRows, const BandSource& band, const QString& path, quint32 option, int xDpi, int yDpi);

    // Largest image Qt's readers may decode, in megabytes (a 600-dpi A3 colour scan is 280).
    static constexpr int kAllocationLimitMB = 1024;

private:
    // A file named "….tif" that the readers cannot open is tried as JPEG data; its resolution
    // is then unknown (0). 1 read, 0 failed.
    static int ReadTiffNamedJpeg(CDib& image, const QString& path);
    // A JPEG file decoded in one pass from its bytes, resolution included; otherwise the image is
    // empty and the verdict says whether another reader may try (NotTaken) or not (Damaged).
    static CJpegLoader::Verdict ReadJpegInOnePass(CDib& image, const QString& path);
};
