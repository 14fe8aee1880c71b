#pragma once
// A 5x5 colour matrix as the button renderings use it: rows red, green, blue, alpha and
// translation; a pixel (r, g, b, a, 1) in 0..1 is multiplied from the left.

#include <QImage>

#include <array>

struct ColorMatrix {
    std::array<std::array<float, 5>, 5> m{};

    static ColorMatrix Identity();
    // Red, green and blue scaled by the factor, plus the offset (0..1) added to each.
    static ColorMatrix ScaledRgb(float factor, float offset = 0.0f);
    // Luminance grey with the weights 0.3, 0.59, 0.11.
    static ColorMatrix Grey();

    // The image with every pixel transformed, as ARGB32 (not premultiplied); values are clamped.
    QImage Apply(const QImage& source) const;
};
