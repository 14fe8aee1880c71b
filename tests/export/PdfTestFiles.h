#pragma once
// Picture and PDF files for the PDF export tests.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QString>

#include <poppler-qt6.h>

#include <cmath>
#include <memory>

namespace pdftest {

// The picture written in the format with the resolution as its density.
inline QByteArray EncodedPicture(QImage image, int dpi, const char* format)
{
    const int dotsPerMetre = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

// A white picture of the given size with a red square in its top-left corner, written in the
// format with the resolution as its density (0: none recorded, where the format allows).
inline QByteArray PictureBytes(QSize size, int dpi, const char* format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    const int square = std::min(size.width(), size.height()) / 4;
    for (int y = 0; y < square; ++y)
        for (int x = 0; x < square; ++x)
            image.setPixelColor(x, y, Qt::red);
    return EncodedPicture(image, dpi, format);
}

inline bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline std::unique_ptr<Poppler::Document> LoadPdf(const QString& path)
{
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    if (document) {
        document->setRenderHint(Poppler::Document::Antialiasing);
        document->setRenderHint(Poppler::Document::TextAntialiasing);
    }
    return document;
}

}  // namespace pdftest
