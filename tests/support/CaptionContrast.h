#pragma once
// How far a text stands out of its background, as a person sees it on the screen: the caption of a
// tree's item, or any text in an area of shown pixels.

#include "support/ShownPixels.h"

#include <QColor>
#include <QImage>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace testsupport {

inline double RelativeLuminance(QColor colour)
{
    const auto channel = [](double value) {
        value /= 255.0;
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green()) + 0.0722 * channel(colour.blue());
}

// The contrast ratio (1 … 21) between the area's background (its most common colour) and the
// ink of the text drawn on it, taken where the ink's strongest share begins (by default its
// strongest twentieth, so that the soft edges of the strokes do not count; a share of 0 takes the
// strongest ink, the text's own colour where a stroke covers a whole pixel); 0 where no text is
// drawn.
inline double InkContrast(const QImage& shownImage, QRect area, double strongestShare = 1.0 / 20)
{
    const QImage shown = shownImage.convertToFormat(QImage::Format_RGB32);
    area = area.intersected(shown.rect());
    std::map<QRgb, int> colours;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) ++colours[shown.pixel(x, y)];
    if (colours.empty())
        return 0;
    const QColor background(std::max_element(colours.begin(), colours.end(), [](const auto& a, const auto& b) {
                                return a.second < b.second;
                            })->first);
    const double backgroundLuminance = RelativeLuminance(background);
    std::vector<double> ratios;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const double ink = RelativeLuminance(QColor(shown.pixel(x, y)));
            const double ratio = (std::max(ink, backgroundLuminance) + 0.05) / (std::min(ink, backgroundLuminance) + 0.05);
            if (ratio > 1.2) ratios.push_back(ratio);
        }
    if (ratios.size() < 10)
        return 0;
    std::sort(ratios.begin(), ratios.end());
    const auto strongest = static_cast<std::size_t>(static_cast<double>(ratios.size()) * (1.0 - strongestShare));
    return ratios[std::min(strongest, ratios.size() - 1)];
}

// The same for the caption of a tree's item against its background (the selection's colour
// where it is selected), as a person sees it on the screen.
inline double CaptionContrast(QTreeWidget* tree, QTreeWidgetItem* item)
{
    QRect caption = tree->visualItemRect(item);
    // The caption beside the icon, inside the frame the style draws round the current item.
    caption.setLeft(caption.left() + tree->iconSize().width() + 4);
    return InkContrast(ShownPixels(*tree->viewport()), caption.adjusted(2, 2, -2, -2));
}

}  // namespace testsupport
