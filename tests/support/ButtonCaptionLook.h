#pragma once
// How a picture button's face and caption look where the dialog shows them: the brightness of
// the face, the height of the caption's ink and how far the caption stands out of the face.
// A working button is compared with its working neighbours: one that is paler, or whose caption
// is smaller or fainter, reads as disabled.

#include "support/ShownPixels.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <ostream>

namespace testsupport {

struct ButtonCaptionLook {
    int faceLightness = 0;     // the face's most common lightness (0 … 255)
    int faceSaturation = 0;    // the saturation of the face's most common colour (0 … 255): a
                               // greyed, washed-out face reads as disabled
    int captionHeight = 0;     // the caption ink's height in pixels
    int captionContrast = 0;   // the caption's lightness above the face's
};

inline std::ostream& operator<<(std::ostream& out, const ButtonCaptionLook& look)
{
    return out << "face " << look.faceLightness << " light, " << look.faceSaturation << " saturated, caption " << look.captionHeight << " px high, "
               << look.captionContrast << " above the face";
}

// Measures the button on the screen. The caption is what is clearly lighter than the face (the
// captions are white); the glyphs beside a caption (a tick, a door) count as ink too, so the
// caption's height is measured in the face's middle band only, where no glyph reaches beyond it.
inline ButtonCaptionLook MeasureButtonCaption(const QWidget& button)
{
    const QImage shown = ShownPixels(button).convertToFormat(QImage::Format_RGB32);
    std::map<QRgb, int> colours;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) ++colours[shown.pixel(x, y)];
    const QColor face(std::max_element(colours.begin(), colours.end(), [](const auto& a, const auto& b) {
                          return a.second < b.second;
                      })->first);
    ButtonCaptionLook look;
    look.faceLightness = face.lightness();
    look.faceSaturation = face.hsvSaturation();
    QRect ink;
    long inkLightness = 0;
    int inkPixels = 0;
    const int from = shown.width() * 3 / 10;
    const int to = shown.width() * 9 / 10;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = from; x < to; ++x) {
            const int lightness = QColor(shown.pixel(x, y)).lightness();
            if (lightness < look.faceLightness + 60) continue;
            ink |= QRect(x, y, 1, 1);
            inkLightness += lightness;
            ++inkPixels;
        }
    look.captionHeight = ink.height();
    look.captionContrast = inkPixels ? int(inkLightness / inkPixels) - look.faceLightness : 0;
    return look;
}

// Whether a working button reads like a working neighbour: a face as bright and as coloured, a
// caption as high (within a pixel or a tenth: the buttons are small on the program's screen) and
// as clear.
inline ::testing::AssertionResult LooksLikeItsWorkingNeighbour(const ButtonCaptionLook& button, const ButtonCaptionLook& neighbour)
{
    const bool alike = std::abs(button.captionHeight - neighbour.captionHeight) <= std::max(1, neighbour.captionHeight / 10)
                       && button.captionContrast >= std::min(60, neighbour.captionContrast - 40)
                       && button.faceSaturation >= neighbour.faceSaturation - 40
                       && std::abs(button.faceLightness - neighbour.faceLightness) <= 25;
    return (alike ? ::testing::AssertionSuccess() : ::testing::AssertionFailure()) << "button: " << button << "; neighbour: " << neighbour;
}

}  // namespace testsupport
