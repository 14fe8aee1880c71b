#pragma once
// Baseline JPEG straight from the rows of a 24-bit picture held by Qt (RGB32 or RGB888), with the
// settings Qt's own writer uses (library defaults, 4:2:0, no optimised tables, JFIF density in
// dots per inch). Qt's writer copies every RGB32 pixel into a separate RGB row first; handing the
// rows to the encoder as they are saves that pass on the 300-dpi pages of invoices.

#include <QByteArray>
#include <QImage>

class CJpegRowWriter {
public:
    static bool Supports(const QImage& picture);
    // The JPEG data of picture, or an empty array when it could not be encoded.
    static QByteArray Encode(const QImage& picture, int quality, int xDpi, int yDpi);
};
