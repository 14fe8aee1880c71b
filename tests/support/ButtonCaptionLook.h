#pragma once
// How a picture button's face and caption look where the dialog shows them: the brightness of
// the face, the height of the caption's ink, how far it stands out of the face and how crisp it
// is. A working button is compared with its working neighbours: one that is paler, or whose
// caption is smaller, fainter or blurred, reads as disabled or as a picture of a button.

#include "support/ShownPixels.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>
#include <ostream>

namespace testsupport {

struct ButtonCaptionLook {
    int faceLightness = 0;     // the face's most common lightness (0 … 255)
    int faceSaturation = 0;    // the saturation of the face's most common colour (0 … 255): a
                               // greyed, washed-out face reads as disabled
    int captionHeight = 0;     // the caption ink's height in pixels
    int captionContrast = 0;   // how far the caption's strongest ink (its brightest tenth) stands
                               // above the face behind it, in lightness levels
    int captionSolidInk = 0;   // the share (percent) of the caption's ink that comes close to the
                               // caption's white: low for a faint caption and for a blurred one,
                               // whose strokes spread into soft edges
};

inline std::ostream& operator<<(std::ostream& out, const ButtonCaptionLook& look)
{
    return out << "face " << look.faceLightness << " light, " << look.faceSaturation << " saturated, caption " << look.captionHeight << " px high, "
               << look.captionContrast << " above the face, " << look.captionSolidInk << "% solid ink";
}

// Measures the button on the screen (or a picture of it). The caption is the ink lighter than the face behind it (the
// captions are white), the face being taken row by row so that a face's gloss is not mistaken for
// ink; the glyphs beside a caption (a tick, a door) count as ink too, so the caption is measured in
// the face's middle band only, where no glyph reaches beyond it.
inline ButtonCaptionLook MeasureButtonCaptionIn(const QImage& pixels)
{
    const QImage shown = pixels.convertToFormat(QImage::Format_RGB32);
    const auto mostCommon = [](const std::map<QRgb, int>& colours) {
        return QColor(std::max_element(colours.begin(), colours.end(), [](const auto& a, const auto& b) {
                          return a.second < b.second;
                      })->first);
    };
    std::map<QRgb, int> colours;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) ++colours[shown.pixel(x, y)];
    ButtonCaptionLook look;
    if (colours.empty())
        return look;
    const QColor face = mostCommon(colours);
    look.faceLightness = face.lightness();
    look.faceSaturation = face.hsvSaturation();
    // Ink: at least this many levels above the face's row; fainter pixels are the strokes' edges
    // or the face's own shading.
    constexpr int kInkStep = 24;
    QRect ink;
    std::vector<int> rises;
    int solid = 0;
    const int from = shown.width() * 3 / 10;
    const int to = shown.width() * 9 / 10;
    for (int y = 0; y < shown.height(); ++y) {
        std::map<QRgb, int> row;
        for (int x = from; x < to; ++x) ++row[shown.pixel(x, y)];
        if (row.empty())
            continue;
        const int rowFace = mostCommon(row).lightness();
        for (int x = from; x < to; ++x) {
            const int rise = QColor(shown.pixel(x, y)).lightness() - rowFace;
            if (rise < kInkStep)
                continue;
            ink |= QRect(x, y, 1, 1);
            rises.push_back(rise);
            // Close to white: three quarters of the way from the face to white or more.
            if (rise * 4 >= (255 - rowFace) * 3)
                ++solid;
        }
    }
    look.captionHeight = ink.height();
    if (!rises.empty()) {
        std::sort(rises.begin(), rises.end());
        look.captionContrast = rises[rises.size() * 9 / 10];
        look.captionSolidInk = int(100 * solid / long(rises.size()));
    }
    return look;
}

inline ButtonCaptionLook MeasureButtonCaption(const QWidget& button)
{
    return MeasureButtonCaptionIn(ShownPixels(button));
}

// The height, in device pixels, of a white caption as the button draws itself (at the screen's
// pixel ratio, so a scaled screen is measured too): the rows of the face's middle band (clear of a
// glyph on the left) that hold a pixel close to white. Neither a face's grain nor its gloss comes
// that close, so a textured face (驳回, 通过) is measured as well as a plain one.
inline int WhiteCaptionHeight(QWidget& button)
{
    const QImage shown = button.grab().toImage().convertToFormat(QImage::Format_RGB32);
    int first = -1;
    int last = -1;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = shown.width() * 3 / 10; x < shown.width() * 9 / 10; ++x) {
            const QRgb pixel = shown.pixel(x, y);
            if (std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)}) >= 224) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
        }
    }
    return first < 0 ? 0 : last - first + 1;
}

// Whether a working button and its working neighbour read alike: a face as bright and as
// coloured, a caption as high (within a pixel or a tenth: the buttons are small on the program's
// screen), as far above its face and as crisp. Either of the two falling short fails.
inline ::testing::AssertionResult LooksLikeItsWorkingNeighbour(const ButtonCaptionLook& button, const ButtonCaptionLook& neighbour)
{
    const bool alike = std::abs(button.captionHeight - neighbour.captionHeight) <= std::max(1, neighbour.captionHeight / 10)
                       && button.captionContrast > 0 && neighbour.captionContrast > 0
                       && std::abs(button.captionContrast - neighbour.captionContrast) <= 20
                       && std::abs(button.captionSolidInk - neighbour.captionSolidInk) <= 15
                       && button.faceSaturation >= neighbour.faceSaturation - 40
                       && std::abs(button.faceLightness - neighbour.faceLightness) <= 25;
    return (alike ? ::testing::AssertionSuccess() : ::testing::AssertionFailure()) << "button: " << button << "; neighbour: " << neighbour;
}

}  // namespace testsupport
