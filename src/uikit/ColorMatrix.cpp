/*
 * Builds colour matrices and runs images through them pixel by pixel. The scaling and grey
 * builders start from the identity and overwrite only entries that feed red, green and blue, so
 * alpha passes unchanged.
 */
#include "uikit/ColorMatrix.h"

#include <algorithm>
#include <cmath>

ColorMatrix ColorMatrix::Identity()
{
    ColorMatrix c;
    for (int i = 0; i < 5; ++i)
        c.m[i][i] = 1.0f;
    return c;
}

// A factor of 0.5 with an offset of 0.2 turns a full channel into 0.7 and black into 0.2.
ColorMatrix ColorMatrix::ScaledRgb(float factor, float offset)
{
    ColorMatrix c = Identity();
    for (int i = 0; i < 3; ++i) {
        c.m[i][i] = factor;
        c.m[4][i] = offset;
    }
    return c;
}

ColorMatrix ColorMatrix::Grey()
{
    ColorMatrix c = Identity();
    const float weights[3] = {0.3f, 0.59f, 0.11f};
    // Three equal columns give red, green and blue the same sum: pure green becomes 0.59, or 150
    // of 255, in each.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            c.m[row][col] = weights[row];
    return c;
}

QImage ColorMatrix::Apply(const QImage& source) const
{
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    auto channel = [](float v) { return std::clamp(static_cast<int>(std::lround(v * 255.0f)), 0, 255); };
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            const float in[4] = {qRed(p) / 255.0f, qGreen(p) / 255.0f, qBlue(p) / 255.0f, qAlpha(p) / 255.0f};
            float out[4];
            // The fifth input is the constant 1, so row 4 is added unscaled; column 4 is not read.
            for (int c = 0; c < 4; ++c)
                out[c] = in[0] * m[0][c] + in[1] * m[1][c] + in[2] * m[2][c] + in[3] * m[3][c] + m[4][c];
            line[x] = qRgba(channel(out[0]), channel(out[1]), channel(out[2]), channel(out[3]));
        }
    }
    return image;
}
