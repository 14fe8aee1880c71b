/*
 * Turns pictures by quarter and half turns, copying each pixel to its new place without
 * resampling. The three Rotate methods share TurnInto, which sets single bits for 1-bit pictures
 * and moves whole pixels for deeper ones; it gives 1 when done, 0 for an empty source or a target
 * that cannot be created. TurnWithoutAngle settles the cases that need no free rotation and passes
 * the numbered modes to RotateRightAngle.
 */
#include "imaging/CImageProcessor.h"

#include "imaging/CDib.h"

#include <cmath>
#include <cstring>

namespace {

constexpr double kSmallestAngle = 1e-7;

enum class Turn { Clockwise, Half, CounterClockwise };

// Where source pixel (x, y) of a W x H picture lands.
struct TurnMapping {
    Turn turn;
    int W, H;
    // With W = 4 and H = 3, source pixel (0, 0) lands in row 0, column 2 when turned clockwise,
    // and in row 3, column 0 when turned counter-clockwise.
    int row(int x, int y) const
    {
        switch (turn) {
        case Turn::Clockwise: return x;
        case Turn::Half: return H - 1 - y;
        default: return W - 1 - x;
        }
    }
    int column(int x, int y) const
    {
        switch (turn) {
        case Turn::Clockwise: return H - 1 - y;
        case Turn::Half: return W - 1 - x;
        default: return y;
        }
    }
};

// The target must be a different object from the source: Create is called on it before any source
// pixel is read.
int TurnInto(const CDib& source, CDib& target, Turn turn)
{
    if (source.IsEmpty())
        return 0;
    const int W = source.GetWidth(), H = source.GetHeight(), depth = source.GetBitCount();
    const bool half = turn == Turn::Half;
    if (!target.Create(half ? W : H, half ? H : W, depth, source.GetXDpi()))
        return 0;
    target.SetDpi(source.GetXDpi(), source.GetXDpi());
    const TurnMapping map{turn, W, H};

    if (depth == 1) {
        // The target starts white; only the black pixels of the source are set.
        const int fullBytes = (W + 7) / 8;
        for (int y = 0; y < H; ++y) {
            const uchar* in = source.GetRow(y);
            for (int b = 0; b < fullBytes; ++b) {
                const uchar bits = in[b];
                // Eight white pixels are passed over with one test.
                if (!bits)
                    continue;
                for (int bit = 0; bit < 8; ++bit) {
                    const int x = b * 8 + bit;
                    // Bits past the width are padding. With W = 10 the second byte also holds x =
                    // 10 to 15, and a half turn would map x = 10 to column -1.
                    if (x >= W || !(bits & (0x80 >> bit)))
                        continue;
                    const int c = map.column(x, y);
                    target.GetRow(map.row(x, y))[c >> 3] |= uchar(0x80 >> (c & 7));
                }
            }
        }
        return 1;
    }

    const int bytesPerPixel = depth / 8;
    if (half) {
        for (int y = 0; y < H; ++y) {
            const uchar* in = source.GetRow(y);
            // Starts at the last pixel of the mirrored row and steps back, while the source is
            // read forwards.
            uchar* out = target.GetRow(H - 1 - y) + qint64(W - 1) * bytesPerPixel;
            for (int x = 0; x < W; ++x, in += bytesPerPixel, out -= bytesPerPixel)
                std::memcpy(out, in, size_t(bytesPerPixel));
        }
        return 1;
    }
    // Quarter turns walk the target row by row so writes stay sequential; source reads stride.
    const qint64 sourceStride = source.GetRowBytes();
    for (int ty = 0; ty < W; ++ty) {
        uchar* out = target.GetRow(ty);
        // Target row ty takes source column x = ty (clockwise, rows from the bottom up) or
        // x = W - 1 - ty (counter-clockwise, rows from the top down).
        if (turn == Turn::Clockwise) {
            // Starts in the bottom row and climbs one stride per pixel, which relies on rows lying
            // GetRowBytes apart in memory, top row first.
            const uchar* in = source.GetRow(H - 1) + qint64(ty) * bytesPerPixel;
            for (int tx = 0; tx < H; ++tx, in -= sourceStride, out += bytesPerPixel)
                std::memcpy(out, in, size_t(bytesPerPixel));
        } else {
            const uchar* in = source.GetRow(0) + qint64(W - 1 - ty) * bytesPerPixel;
            for (int tx = 0; tx < H; ++tx, in += sourceStride, out += bytesPerPixel)
                std::memcpy(out, in, size_t(bytesPerPixel));
        }
    }
    return 1;
}

}  // namespace

int CImageProcessor::RotateClockwise90(CDib& target) const
{
    return TurnInto(*m_source, target, Turn::Clockwise);
}

int CImageProcessor::Rotate180(CDib& target) const
{
    return TurnInto(*m_source, target, Turn::Half);
}

int CImageProcessor::RotateCounterClockwise90(CDib& target) const
{
    return TurnInto(*m_source, target, Turn::CounterClockwise);
}

int CImageProcessor::RotateRightAngle(CDib& target, int mode) const
{
    switch (mode) {
    case 1: return RotateClockwise90(target);
    case 2: return Rotate180(target);
    // Mode 3 and every other number turn counter-clockwise; TurnWithoutAngle lets only 1 to 3
    // through.
    default: return RotateCounterClockwise90(target);
    }
}

std::optional<int> CImageProcessor::TurnWithoutAngle(CDib& target, int mode, double angle)
{
    if (m_source->IsEmpty())
        return 0;
    // Handled before the modes because TurnInto cannot work in place.
    if (&target == m_source)
        return Process();
    if (mode == 1 || mode == 2 || mode == 3)
        return RotateRightAngle(target, mode);
    if (std::fabs(angle) < kSmallestAngle)
        return 1;
    // No value, as opposed to 0 for failure, tells the caller that the angle still has to be dealt
    // with.
    return std::nullopt;
}
