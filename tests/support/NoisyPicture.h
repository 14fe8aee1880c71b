#pragma once
// Pictures for tests of picture files: one with detail everywhere, so that every row's data take
// room of their own and a cut anywhere loses some, and its bytes in a format Qt writes.

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <gtest/gtest.h>

namespace testsupport {

inline QImage NoisyPicture(quint32 seed)
{
    QImage picture(160, 120, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            picture.setPixel(x, y, qRgb(int(seed >> 24), (x * 3 + y) & 0xFF, int(seed >> 16) & 0xFF));
        }
    return picture;
}

inline QByteArray Encoded(const QImage& picture, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(picture.save(&buffer, format)) << format;
    return bytes;
}

}  // namespace testsupport
