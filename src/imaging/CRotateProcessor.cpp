/*
 * Turns a picture by going backwards: each target pixel is rotated about the centre into the
 * source and takes its value there, so the target gets no holes. ProcessTo first offers the job to
 * TurnWithoutAngle and computes pixel by pixel only when that declines.
 */
#include "imaging/CRotateProcessor.h"

#include "imaging/CRawImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int kTurnedDpi = 300;
constexpr double kInkThreshold = 0.3;

// The leftmost pixel is the byte's top bit: x = 10 reads byte 1, shifted right by 5.
inline int Bit(const uchar* row, int x)
{
    return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

}  // namespace

int CRotateProcessor::ProcessTo(CDib& target)
{
    // The test is whether a result is present, not its value: a 0 also ends the call here.
    if (const std::optional<int> done = TurnWithoutAngle(target, m_mode, m_angle))
        return *done;
    return TurnByAngle(target);
}

int CRotateProcessor::Process()
{
    CRawImage copy(*m_source);
    copy.RotateEx(m_source, m_mode, m_angle, m_interpolate, m_keepSize, m_fillMode);
    return 1;
}

int CRotateProcessor::TurnByAngle(CDib& target) const
{
    const CDib& source = *m_source;
    const double c = std::cos(m_angle), s = std::sin(m_angle);
    const int W = source.GetWidth(), H = source.GetHeight(), depth = source.GetBitCount();

    int tw = W, th = H;
    if (!m_keepSize) {
        // The extent of the turned corners, rounded by + 0.5 and truncation. For 101 x 51 at 30
        // degrees (m_angle is in radians), the width is 86.6 + 25 + 0.5, so 112.
        const double w = std::max(std::fabs(s * (H - 1) - c * (W - 1)), std::fabs(s * (H - 1) + c * (W - 1))) + 0.5;
        const double h = std::max(std::fabs(c * (H - 1) + s * (W - 1)), std::fabs(c * (H - 1) - s * (W - 1))) + 0.5;
        tw = int(w);
        th = int(h);
    }
    if (!target.Create(tw, th, depth, kTurnedDpi))
        return 0;
    target.SetDpi(kTurnedDpi, kTurnedDpi);
    // A set bit is black at depth 1, while 0xFF is white in 24-bit colour. The comparison evens
    // this out: a nonzero m_fillMode gives white at both depths, zero gives black.
    const uchar fill = (depth == 1) == (m_fillMode != 0) ? 0x00 : 0xFF;
    std::memset(target.GetBits(), fill, size_t(target.GetBufferBytes()));

    const int cx = (W - 1) / 2, cy = (H - 1) / 2;
    const double u = (tw - 1) / 2.0, v = (th - 1) / 2.0;
    // The parts of the rotation that depend on x alone, worked out once for all rows.
    std::vector<double> cosColumn(static_cast<size_t>(tw)), sinColumn(static_cast<size_t>(tw));
    for (int x = 0; x < tw; ++x) {
        cosColumn[size_t(x)] = c * (x - u);
        sinColumn[size_t(x)] = -s * (x - u);
    }
    const int pixelBytes = depth / 8;
    for (int y = 0; y < th; ++y) {
        const double sinRow = s * (y - v), cosRow = c * (y - v);
        uchar* out = target.GetRow(y);
        for (int x = 0; x < tw; ++x) {
            const double sx = cosColumn[size_t(x)] + sinRow + cx + 0.5;
            const double sy = sinColumn[size_t(x)] + cosRow + cy + 0.5;
            // Truncation toward zero lets a coordinate just left of or above the picture take
            // its first column or row, weighted beyond the edge.
            if (sx <= -1.0 || sy <= -1.0 || sx >= W || sy >= H)
                continue;   // outside the source: keeps the fill
            const int P = int(sx), N = int(sy);
            // The last column is its own right neighbour, so nothing is read past the row; below
            // does the same for the last row.
            const int right = P + 1 == W ? P : P + 1;
            const int below = N + 1 == H ? N : N + 1;
            const double fx = sx - P, fy = sy - N;
            const uchar* row0 = source.GetRow(N);
            const uchar* row1 = source.GetRow(below);
            if (depth == 1) {
                bool black;
                if (m_interpolate) {
                    const double ink = (1 - fy) * ((1 - fx) * Bit(row0, P) + fx * Bit(row0, right))
                        + fy * ((1 - fx) * Bit(row1, P) + fx * Bit(row1, right));
                    // Ink is the black share of the four neighbours: halfway between them, one
                    // black pixel gives 0.25 and stays white, two give 0.5 and turn black.
                    black = ink > kInkThreshold;
                } else {
                    black = Bit(row0, P);
                }
                const uchar mask = uchar(0x80 >> (x & 7));
                // White must clear the bit too, as the fill may have set it.
                out[x >> 3] = black ? (out[x >> 3] | mask) : (out[x >> 3] & ~mask);
                continue;
            }
            uchar* pixel = out + qint64(x) * pixelBytes;
            if (!m_interpolate) {
                std::memcpy(pixel, row0 + qint64(P) * pixelBytes, size_t(pixelBytes));
                continue;
            }
            const uchar* a = row0 + qint64(P) * pixelBytes;
            const uchar* b = row0 + qint64(right) * pixelBytes;
            const uchar* d = row1 + qint64(P) * pixelBytes;
            const uchar* e = row1 + qint64(right) * pixelBytes;
            for (int k = 0; k < pixelBytes; ++k) {
                const double value = (1 - fy) * ((1 - fx) * a[k] + fx * b[k]) + fy * ((1 - fx) * d[k] + fx * e[k]);
                // Left of or above the picture fx or fy is negative and the sum can leave the byte
                // range: fx = -0.5, fy = 0 with 200 beside 50 gives 275, cut to 255.
                pixel[k] = uchar(std::clamp(value, 0.0, 255.0));
            }
        }
    }
    return 1;
}
