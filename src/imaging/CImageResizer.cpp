/*
 * Scales an image in place by bilinear interpolation, keeping floating point out of the innermost
 * pixel loop. Column positions and weights are worked out once into a table that serves the whole
 * target. Each target row is blended from two source rows into a separate image, and the source is
 * replaced after the last row because it is read until then.
 */
#include "imaging/CImageResizer.h"

#include "imaging/CRawImage.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kWeightBits = 11;
constexpr quint32 kWeightOne = 1u << kWeightBits;   // 2048
constexpr int kResizedGreyDpi = 300;
constexpr double kLargestSide = 1 << 30;

// Where each target column takes its two source pixels, and with which weights.
struct ColumnTap {
    qint64 leftByte;
    qint64 rightByte;
    // The two weights sum to kWeightOne, so an evenly coloured area keeps its value.
    quint32 leftWeight;
    quint32 rightWeight;
};

}  // namespace

bool CImageResizer::Resize(CDib& image, float factor)
{
    if (factor == 1.0f)
        return true;
    const int W = image.GetWidth(), H = image.GetHeight();
    const double scaledWidth = double(float(W) * factor) + 0.5, scaledHeight = double(float(H) * factor) + 0.5;
    const int depth = image.GetBitCount();
    // Written as !(factor > 0) so that a NaN factor is refused too.
    if (image.IsEmpty() || (depth != 8 && depth != 24) || !(factor > 0.0f) || scaledWidth > kLargestSide
        || scaledHeight > kLargestSide)
        return false;
    const int newWidth = int(scaledWidth);
    const int newHeight = int(scaledHeight);

    CRawImage resized;
    if (!resized.Create(newWidth, newHeight, depth, depth == 24 ? image.GetXDpi() : kResizedGreyDpi))
        return false;

    const int pixelBytes = depth / 8;
    std::vector<ColumnTap> taps(static_cast<size_t>(newWidth));
    for (int x = 0; x < newWidth; ++x) {
        const float sx = x / factor;
        // The caps keep both taps inside the row. With W = 3 and factor 1.5, x = 4 gives sx = 2.67
        // and ix = 2, and both taps read column 2.
        const int ix = std::min(int(sx), W - 1);
        const auto right = quint32((sx - ix) * float(kWeightOne));
        taps[size_t(x)] = {qint64(ix) * pixelBytes, qint64(std::min(ix + 1, W - 1)) * pixelBytes,
                           kWeightOne - std::min(right, kWeightOne), std::min(right, kWeightOne)};
    }
    for (int y = 0; y < newHeight; ++y) {
        const float sy = y / factor;
        const int iy = int(sy);
        const auto lowerWeight = std::min(quint32((sy - iy) * float(kWeightOne)), kWeightOne);
        const quint32 upperWeight = kWeightOne - lowerWeight;
        const uchar* upper = image.GetRow(std::min(iy, H - 1));
        const uchar* lower = image.GetRow(std::min(iy + 1, H - 1));
        uchar* out = resized.GetRow(y);
        for (int x = 0; x < newWidth; ++x) {
            const ColumnTap& tap = taps[size_t(x)];
            for (int k = 0; k < pixelBytes; ++k) {
                const quint32 top = tap.leftWeight * upper[tap.leftByte + k] + tap.rightWeight * upper[tap.rightByte + k];
                const quint32 bottom = tap.leftWeight * lower[tap.leftByte + k] + tap.rightWeight * lower[tap.rightByte + k];
                // Two passes of weights leave 22 fraction bits; 255 << 22 still fits in 32
                // unsigned bits.
                const quint32 value = (upperWeight * top + lowerWeight * bottom) >> (2 * kWeightBits);
                *out++ = uchar(std::min<quint32>(value, 255));
            }
        }
    }
    image.Free();
    image.Copy(resized);
    return true;
}
