#pragma once
// A plain JPEG picture of the given size, as the stand-in serves pictures.

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <string>

namespace testsupport {

inline std::string JpegBytes(int width, int height, const QColor& colour = Qt::darkCyan)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes.toStdString();
}

}  // namespace testsupport
