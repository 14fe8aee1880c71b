#pragma once
// Baseline JPEG straight from the rows of a 24-bit picture held by Qt (RGB32 or RGB888), with the
// settings Qt's own writer uses (library defaults, 4:2:0, no optimised tables, JFIF density in
// dots per inch). Qt's writer copies every RGB32 pixel into a separate RGB row first; handing the
// rows to the encoder as they are saves that pass on the 300-dpi pages of invoices. A picture can
// also be handed over in bands, top to bottom, so it never has to be held whole.

#include <QByteArray>
#include <QImage>

#include <memory>

class CJpegRowWriter {
public:
    static bool Supports(const QImage& picture);
    // The JPEG data of picture, or an empty array when it could not be encoded.
    static QByteArray Encode(const QImage& picture, int quality, int xDpi, int yDpi);

    // Starts a picture of the given size whose rows come in the given layout (RGB32 or RGB888).
    CJpegRowWriter(int width, int height, QImage::Format format, int quality, int xDpi, int yDpi);
    ~CJpegRowWriter();
    CJpegRowWriter(const CJpegRowWriter&) = delete;
    CJpegRowWriter& operator=(const CJpegRowWriter&) = delete;

    // Encodes the rows of band below those written so far; a band must have the picture's layout
    // and at least its width (rows past the picture's height are left out). False once encoding
    // failed or the band does not fit.
    bool Write(const QImage& band);
    // The JPEG data once every row was written, else an empty array.
    QByteArray Finish();

private:
    struct Encoder;
    std::unique_ptr<Encoder> m_encoder;
};
