/*
 * Builds small synthetic images whose pixels follow from their coordinates alone, and compares
 * images pixel by pixel. The bit and colour helpers write straight into an image's rows without
 * checking coordinates or depth, so the image must already be created at the matching depth. The
 * picture makers do that first, then fill each row through those helpers or, at 8 bits, directly.
 */
#pragma once
// Small pictures for the imaging tests.

#include "imaging/CRawImage.h"

#include <QColor>

namespace imagingtest {

inline void SetBit(CDib& image, int x, int y, bool black = true)
{
    uchar& byte = image.GetRow(y)[x >> 3];
    // The leftmost pixel is the highest bit of its byte: x = 10 lands in byte 1 with mask 0x80 >>
    // 2 = 0x20.
    const uchar mask = uchar(0x80 >> (x & 7));
    byte = black ? (byte | mask) : (byte & ~mask);
}

inline bool GetBit(const CDib& image, int x, int y)
{
    return (image.GetRow(y)[x >> 3] >> (7 - (x & 7))) & 1;
}

// Pixel (x, y) of a 24-bit image as a colour.
inline QColor Pixel24(const CDib& image, int x, int y)
{
    const uchar* p = image.GetRow(y) + 3 * x;
    return QColor(p[2], p[1], p[0]);
}

inline void SetPixel24(CDib& image, int x, int y, int r, int g, int b)
{
    // Three bytes a pixel, stored blue, green, red, the order Pixel24 reads back.
    uchar* p = image.GetRow(y) + 3 * x;
    p[0] = uchar(b);
    p[1] = uchar(g);
    p[2] = uchar(r);
}

// Every pixel different from its neighbours, so a turn or a codec that moves pixels shows.
inline CRawImage Pattern(int width, int height, int depth, int dpi = 200)
{
    CRawImage image;
    image.Create(width, height, depth, dpi);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // At one bit the set pixels form diagonals, where x - y is a multiple of 5. Depths
            // other than 1 and 8 take the three-byte branch, so they must be 24.
            if (depth == 1)
                SetBit(image, x, y, (x * 7 + y * 3) % 5 == 0);
            else if (depth == 8)
                image.GetRow(y)[x] = uchar((x * 37 + y * 11) & 0xFF);
            else
                SetPixel24(image, x, y, (x * 13) & 0xFF, (y * 29) & 0xFF, (x + y) & 0xFF);
        }
    return image;
}

// Smooth gradients survive a lossy codec closely.
inline CRawImage Gradient(int width, int height, int depth)
{
    CRawImage image;
    image.Create(width, height, depth, 300);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Dividing by the width keeps the ramp below 255: at width 64 the last column gets 63
            // * 255 / 64 = 251.
            if (depth == 8)
                image.GetRow(y)[x] = uchar(x * 255 / width);
            else
                SetPixel24(image, x, y, x * 255 / width, y * 255 / height, 128);
        }
    return image;
}

inline bool SamePixels(const CDib& a, const CDib& b)
{
    // The loops below index both images by a's size and depth, so these must agree first.
    // Resolution and row padding are not compared.
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetBitCount() != b.GetBitCount())
        return false;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x) {
            if (a.GetBitCount() == 1) {
                if (GetBit(a, x, y) != GetBit(b, x, y))
                    return false;
            } else {
                const int bytes = a.GetBitCount() / 8;
                for (int k = 0; k < bytes; ++k)
                    if (a.GetRow(y)[x * bytes + k] != b.GetRow(y)[x * bytes + k])
                        return false;
            }
        }
    return true;
}

}  // namespace imagingtest
