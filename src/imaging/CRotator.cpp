/*
 * Turns a picture into a target. TurnWithoutAngle is asked first, and when it gives no result the
 * slope in m_angle drives a deskew chosen by bit depth. 1-bit pictures are rotated pixel by pixel;
 * other depths go through a horizontal and then a vertical shear, the second pass reading the
 * first one's canvas.
 */
#include "imaging/CRotator.h"

#include "imaging/CRawImage.h"

#include <cmath>
#include <cstring>

namespace {

// 1-bit pictures keep their size; black pixels are moved, the rest stays white.
void DeskewBiLevel(const CDib& source, CDib& target, double slope)
{
    // Maps forward from source to target about (W / 2, H / 2). The target must arrive cleared,
    // because bits are set here and not reset. In a 100 x 100 picture with slope 0.1, the black
    // pixel (60, 50) maps to about (59.95, 49.005) and is stored at (59, 49).
    const double angle = std::atan(slope);
    const double c = std::cos(angle), s = std::sin(angle);
    const int W = source.GetWidth(), H = source.GetHeight();
    const int cx = W / 2, cy = H / 2;
    for (int y = 0; y < H; ++y) {
        const uchar* in = source.GetRow(y);
        for (int x = 0; x < W; ++x) {
            if (!(in[x >> 3] & (0x80 >> (x & 7))))
                continue;
            const double dx = x - cx, dy = y - cy;
            const double col = dx * c + dy * s + cx;
            const double row = -dx * s + dy * c + cy;
            // Tested before the conversion, since int() cuts towards zero and would pull -0.4 onto
            // column or row 0.
            if (col < 0.0 || row < 0.0)
                continue;
            const int tx = int(col), ty = int(row);
            if (tx < W && ty < H)
                target.GetRow(ty)[tx >> 3] |= uchar(0x80 >> (tx & 7));
        }
    }
}

// A horizontal then a vertical shear by the slope, nearest pixel, into a canvas of the given
// size; uncovered pixels are white. Positive slopes turn the picture counter-clockwise.
bool ShearInto(const CDib& source, CDib& target, double slope, int canvasWidth, int canvasHeight)
{
    const int W = source.GetWidth(), H = source.GetHeight(), depth = source.GetBitCount();
    const int pixelBytes = depth / 8;
    CRawImage sheared;
    if (!sheared.Create(canvasWidth, H, depth, source.GetXDpi()))
        return false;
    std::memset(sheared.GetBits(), 0xFF, size_t(sheared.GetBufferBytes()));
    const double rowCentre = (H - 1) / 2.0;
    const int horizontalMargin = (canvasWidth - W) / 2;
    for (int y = 0; y < H; ++y) {
        // With 101 rows and slope 0.1 the centre is row 50, so row 0 moves 5 pixels left and row
        // 100 moves 5 right, before the margin is added.
        const int shift = int(std::lround(slope * (y - rowCentre))) + horizontalMargin;
        const uchar* in = source.GetRow(y);
        uchar* out = sheared.GetRow(y);
        for (int x = 0; x < canvasWidth; ++x) {
            const int sx = x - shift;
            if (sx >= 0 && sx < W)
                std::memcpy(out + qint64(x) * pixelBytes, in + qint64(sx) * pixelBytes, size_t(pixelBytes));
        }
    }
    if (!target.Create(canvasWidth, canvasHeight, depth, source.GetXDpi()))
        return false;
    target.SetDpi(source.GetXDpi(), source.GetYDpi());
    std::memset(target.GetBits(), 0xFF, size_t(target.GetBufferBytes()));
    const double columnCentre = (canvasWidth - 1) / 2.0;
    const int verticalMargin = (canvasHeight - H) / 2;
    for (int x = 0; x < canvasWidth; ++x) {
        // The sign is reversed against the first pass, so a positive slope moves columns right of
        // the centre up.
        const int shift = int(std::lround(-slope * (x - columnCentre))) + verticalMargin;
        for (int y = 0; y < canvasHeight; ++y) {
            const int sy = y - shift;
            if (sy >= 0 && sy < H)
                std::memcpy(target.GetRow(y) + qint64(x) * pixelBytes, sheared.GetRow(sy) + qint64(x) * pixelBytes, size_t(pixelBytes));
        }
    }
    return true;
}

}  // namespace

int CRotator::ProcessTo(CDib& target)
{
    if (const std::optional<int> done = TurnWithoutAngle(target, m_mode, m_angle))
        return *done;
    return DeskewTo(target);
}

int CRotator::Process()
{
    CRawImage copy(*m_source);
    copy.Rotate(m_source, m_mode, m_angle);
    return 1;
}

int CRotator::DeskewTo(CDib& target) const
{
    const CDib& source = *m_source;
    const int W = source.GetWidth(), H = source.GetHeight();
    switch (source.GetBitCount()) {
    case 1:
        if (!target.Create(W, H, 1, source.GetXDpi()))
            return 0;
        target.SetDpi(source.GetXDpi(), source.GetYDpi());
        DeskewBiLevel(source, target, m_angle);
        return 1;
    case 8: {
        const double grow = std::fabs(m_angle);
        const double width = W + grow * H, height = H + grow * W;
        // Compared as doubles so that the conversion to int can't overflow. A 1000 x 2000 picture
        // with slope 0.05 gets a 1100 x 2050 canvas.
        if (width > 1e9 || height > 1e9)
            return 0;
        return ShearInto(source, target, m_angle, int(std::ceil(width)), int(std::ceil(height))) ? 1 : 0;
    }
    default:
        // The canvas keeps the source's size here, so whatever the shears push past its edges is
        // lost.
        return ShearInto(source, target, m_angle, W, H) ? 1 : 0;
    }
}
